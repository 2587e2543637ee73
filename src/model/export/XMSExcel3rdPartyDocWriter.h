#pragma once

#include <juce_core/juce_core.h>

class XDSP3rdPartyConfigData;
class XProjectContainer;

/** The 3rd-party control list workbook. */
class XMSExcel3rdPartyDocWriter
{
public:
    /** Exports the project's 3rd-party control configurations as a workbook the user chooses;
        true when one was written. */
    static bool XexportControlList (XProjectContainer* project, const juce::Array<XDSP3rdPartyConfigData*>& rows);
};
