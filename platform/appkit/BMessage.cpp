/*
 * Stores named fields in a map, each with one type code and its values in the order they were
 * added. The typed Add methods pair a fixed type code with the matching variant alternative and
 * share one Add; the typed Find methods share one Lookup, which checks name, type and index before
 * a value is read. That pairing is the rule to keep: std::get throws if the code and the stored
 * alternative disagree.
 */
#include "platform/appkit/BMessage.h"

#include "platform/appkit/AppDefs.h"

// Adding under an existing name appends, so two adds of one name and type give indexes 0 and 1.
// The first value fixes the field's type; a later add of another type returns B_BAD_TYPE and
// leaves the field as it was.
status_t BMessage::Add(const char* name, uint32 type, Value value)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    Field& field = fields_[name];
    if (field.values.empty())
        field.type = type;
    else if (field.type != type)
        return B_BAD_TYPE;
    field.values.push_back(std::move(value));
    return B_OK;
}

const BMessage::Field* BMessage::Lookup(const char* name, uint32 type, int32 index,
                                        status_t* error) const
{
    if (name == nullptr) {
        *error = B_BAD_VALUE;
        return nullptr;
    }
    auto it = fields_.find(name);
    if (it == fields_.end()) {
        *error = B_NAME_NOT_FOUND;
        return nullptr;
    }
    if (it->second.type != type) {
        *error = B_BAD_TYPE;
        return nullptr;
    }
    // With two values stored, indexes 0 and 1 pass while -1 and 2 give B_BAD_INDEX. The type was
    // checked first, so a wrong type is reported even when the index is wrong too.
    if (index < 0 || static_cast<size_t>(index) >= it->second.values.size()) {
        *error = B_BAD_INDEX;
        return nullptr;
    }
    *error = B_OK;
    return &it->second;
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    return Add(name, B_REF_TYPE, *ref);
}

status_t BMessage::AddString(const char* name, const char* text)
{
    if (text == nullptr)
        return B_BAD_VALUE;
    // The explicit std::string matters: a bare const char* would convert to the variant's const
    // void* alternative, and FindString's std::get would then throw.
    return Add(name, B_STRING_TYPE, std::string(text));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
    return Add(name, B_INT32_TYPE, value);
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
    return Add(name, B_INT64_TYPE, value);
}

status_t BMessage::AddBool(const char* name, bool value)
{
    return Add(name, B_BOOL_TYPE, value);
}

// Pointers are the kit's own type code; they never leave the process.
namespace {
constexpr uint32 kPointerType = 'PNTR';
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    return Add(name, kPointerType, pointer);
}

// A null `ref` turns the call into a test that the value exists; the other Find methods treat
// their out-parameter the same way.
status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    status_t error = B_OK;
    const Field* field = Lookup(name, B_REF_TYPE, index, &error);
    if (field != nullptr && ref != nullptr)
        *ref = std::get<entry_ref>(field->values[index]);
    return error;
}

status_t BMessage::FindString(const char* name, int32 index, std::string* text) const
{
    status_t error = B_OK;
    const Field* field = Lookup(name, B_STRING_TYPE, index, &error);
    if (field != nullptr && text != nullptr)
        *text = std::get<std::string>(field->values[index]);
    return error;
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    status_t error = B_OK;
    const Field* field = Lookup(name, B_INT32_TYPE, index, &error);
    if (field != nullptr && value != nullptr)
        *value = std::get<int32>(field->values[index]);
    return error;
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
    status_t error = B_OK;
    const Field* field = Lookup(name, B_INT64_TYPE, index, &error);
    if (field != nullptr && value != nullptr)
        *value = std::get<int64>(field->values[index]);
    return error;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
    status_t error = B_OK;
    const Field* field = Lookup(name, B_BOOL_TYPE, 0, &error);
    if (field != nullptr && value != nullptr)
        *value = std::get<bool>(field->values[0]);
    return error;
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
    status_t error = B_OK;
    const Field* field = Lookup(name, kPointerType, 0, &error);
    // Pointers are stored as const, so one added as pointer to const comes back without it; the
    // caller must know whether it may write.
    if (field != nullptr && pointer != nullptr)
        *pointer = const_cast<void*>(std::get<const void*>(field->values[0]));
    return error;
}

status_t BMessage::GetInfo(const char* name, uint32* type_code, int32* count) const
{
    if (name == nullptr)
        return B_BAD_VALUE;
    auto it = fields_.find(name);
    if (it == fields_.end())
        return B_NAME_NOT_FOUND;
    if (type_code != nullptr)
        *type_code = it->second.type;
    if (count != nullptr)
        *count = static_cast<int32>(it->second.values.size());
    return B_OK;
}

bool BMessage::HasField(const char* name) const
{
    return name != nullptr && fields_.count(name) != 0;
}
