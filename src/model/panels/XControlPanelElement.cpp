#include "model/panels/XControlPanelElement.h"

#include "ids/images/XPelorandPanelConfig.h"
#include "services/XLiteral.h"

void XControlPanelElement::XaddPanelImage (XPelorandPanelImageConfig& images, juce::MemoryBlock& data, juce::String& name, bool& systemImage,
                                           bool addEmpty, QueltoResultStatus& status, juce::String& message)
{
    if (! data.isEmpty() || (addEmpty && name.isEmpty()))
    {
        name = images.XsetNextImage (&data);
        systemImage = true;
        return;
    }

    if (name.isEmpty())
        return;

    XraiseStatus (status, QUELTO_RESULT_WARNING);
    message << XLiteral::XgetLiteral (84) << name << "\n";
}
