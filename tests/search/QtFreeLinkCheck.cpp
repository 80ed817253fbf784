// Linked with every object of the search and of the kit's libraries that have no Qt, and with no
// Qt library: it links only while none of them needs Qt, and runs only without it.
int main()
{
    return 0;
}
