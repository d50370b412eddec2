// Component text (format files, layout resources): any bytes parse or fail
// cleanly, and what parses formats to a text that parses to the same form.
#include "FuzzSupport.h"

#include "platform/core/ComponentText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TComponentTextError error;
    const std::optional<TComponentTextObject> tree = ComponentText::Parse(FuzzSupport::Bytes(data, size), &error);
    if (!tree)
        return 0;
    const QByteArray formatted = ComponentText::Format(*tree);
    const std::optional<TComponentTextObject> again = ComponentText::Parse(formatted, &error);
    if (!again)
        FuzzSupport::Violated("a formatted component text does not parse");
    if (ComponentText::Format(*again) != formatted)
        FuzzSupport::Violated("formatting a component text again changes it");
    return 0;
}
