#include "model/panels/XControlPanelElement.h"

#include "ids/images/XPelorandPanelConfig.h"
#include "services/XLiteral.h"

void XControlPanelElement::XaddPanelImage (XPelorandPanelImageConfig& images, const juce::MemoryBlock& data, const juce::String& name,
                                           bool addEmpty, QueltoResultStatus& status, juce::String& message)
{
    if (! data.isEmpty() || (addEmpty && name.isEmpty()))
    {
        images.XsetNextImage (&data);
        return;
    }

    if (name.isEmpty())
        return;

    XraiseStatus (status, QUELTO_RESULT_WARNING);
    message << XLiteral::XgetLiteral (84) << name << "\n";
}
