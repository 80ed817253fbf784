#pragma once
// A message: a four-character code (`what`) and, when needed, named fields of typed data.
// Messages are copied when they are posted, so a poster may delete or reuse its own at once.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/storage/entry_ref.h"
#include "platform/support/SupportDefs.h"

class BMessage {
  public:
    BMessage() = default;
    explicit BMessage(uint32 command) : what(command) {}
    BMessage(const BMessage&) = default;
    BMessage& operator=(const BMessage&) = default;
    virtual ~BMessage() = default;

    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddString(const char* name, const char* text);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddBool(const char* name, bool value);
    status_t AddPointer(const char* name, const void* pointer);

    // Each Find returns B_NAME_NOT_FOUND when the field is missing, B_BAD_TYPE when it holds
    // another type, B_BAD_INDEX past its last value; the out-parameter is then left untouched.
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindRef(const char* name, entry_ref* ref) const { return FindRef(name, 0, ref); }
    status_t FindString(const char* name, int32 index, std::string* text) const;
    status_t FindString(const char* name, std::string* text) const
    {
        return FindString(name, 0, text);
    }
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
    status_t FindBool(const char* name, bool* value) const;
    status_t FindPointer(const char* name, void** pointer) const;

    // The type code (B_REF_TYPE, ...) and the number of values of a field; B_NAME_NOT_FOUND when
    // the message has no such field.
    status_t GetInfo(const char* name, uint32* type_code, int32* count = nullptr) const;
    bool HasField(const char* name) const;
    int32 CountNames() const { return static_cast<int32>(fields_.size()); }
    void MakeEmpty() { fields_.clear(); }

    uint32 what = 0;

  private:
    using Value = std::variant<entry_ref, std::string, int32, int64, bool, const void*>;
    struct Field {
        uint32 type = 0;
        std::vector<Value> values;
    };
    status_t Add(const char* name, uint32 type, Value value);
    const Field* Lookup(const char* name, uint32 type, int32 index, status_t* error) const;

    std::map<std::string, Field> fields_;
};
