// A module without the StartPlug export, for the host's error handling.
extern "C" int HostTestNoEntry()
{
    return 0;
}
