// Owns the precompiled header that every test program reuses; it does nothing itself.
int main()
{
    return 0;
}
