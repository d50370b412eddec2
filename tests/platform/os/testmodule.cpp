// Test module for DynamicModule: one exported C entry.
extern "C" __attribute__((visibility("default"))) int moxTestAdd(int a, int b)
{
    return a + b;
}
