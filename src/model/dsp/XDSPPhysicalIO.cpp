#include "model/dsp/XDSPPhysicalIO.h"

#include "model/dsp/XCompilableIO.h"

void XDSPPhysicalIO::XobjectInitialize()
{
    RUZ::XobjectInitialize();
    pointType = kindType;
}

bool XDSPPhysicalIO::XloadXML (juce::XmlElement* element)
{
    return RUZ::XloadXML (element) && XloadLinkElements (element, linkElementName, className);
}

bool XDSPPhysicalIO::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XCompilableIO::XwritePointElement (*this, stream, storedPresets, touchPanelForm, panelFileForm);
}

bool XDSPPhysicalIO::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                                         unsigned int& handle, unsigned int colour)
{
    if (! RUZ::XprintDXFAttribute (stream, anchor, frame, handle, colour))
        return false;

    return XCompilableIO::XwritePointMarker (stream, handle, *anchor, kindType, direction, connected ? 0x2020A0u : 0x0C0C40u);
}
