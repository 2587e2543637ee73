#include "model/devices/XPelorandDevice.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/project/XProjectReferences.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

juce::String XPelorandDevice::XgetDeviceVendor()
{
    auto* device = XgetDeviceDefinition();
    return device != nullptr ? device->manufacturer : C_queltoVendorName;
}

bool XPelorandDevice::xwriteDeviceElement (const juce::String& elementName, juce::FileOutputStream* stream,
                                           bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<" + elementName)
        && XVarnelBaseDevice::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</" + elementName + ">");
}

//==============================================================================
XPhysicalDevice* XDeviceCompileStep::XtakePart (XBaseDevice& device, bool suitable, bool& included, juce::String& target,
                                                QueltoResultStatus& status)
{
    if (device.mappedDeviceID == 0 || device.mappedUnit == nullptr || ! suitable)
    {
        included = false;
        XraiseStatus (status, QUELTO_RESULT_WARNING);
        return nullptr;
    }

    included = true;
    target = XunitName (device.mappedUnit);
    return device.mappedUnit;
}

juce::String XDeviceCompileStep::XunitName (XPhysicalDevice* unit)
{
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    return proxy != nullptr ? proxy->XgetDeviceName() : juce::String();
}

//==============================================================================
bool XDevicePushStep::XstartCommand (XBaseProxy* proxy, XPhysicalDevice* unit, XProxyCommandType command, const juce::Array<juce::var>& values,
                                     juce::Array<XPhysicalDevice*>& units, const juce::String& failureText, const juce::String& deviceName,
                                     juce::String& message)
{
    if (proxy != nullptr && unit != nullptr && unit->XstartLoadCommand (*proxy, command, values))
    {
        units.add (unit);
        return true;
    }

    message << failureText << deviceName << "\n";
    return false;
}

juce::String XDevicePushStep::XnotMappedText (const juce::String& deviceName)
{
    return XLiteral::XgetLiteral (12) + deviceName + XLiteral::XgetLiteral (15) + "\n";
}

juce::String XDevicePushStep::XlineFor (int literalRow, const juce::String& deviceName)
{
    return XLiteral::XgetLiteral (literalRow) + deviceName + "\n";
}

//==============================================================================
XDeviceFileReadBack::Result XDeviceFileReadBack::XwriteAndReadBack (int xmlType, const std::function<bool (juce::FileOutputStream*)>& writeBody,
                                                                    juce::MemoryBlock& bytes, const juce::String& logPrefix,
                                                                    const juce::String& scratchName)
{
    const juce::File folder (XSystemSetting::C_Singleton.appDataFolder);
    juce::TemporaryFile scratch (folder.getChildFile (scratchName), 0);
    bool written = false;
    const XProjectReferences::XWritingUnitImage forUnit;

    {
        juce::FileOutputStream stream (scratch.getFile(), 32768);

        if (stream.failedToOpen())
            XLogger::Xlog (XLOG_ERROR, logPrefix + ": Error creating temp file");
        else if (! XXMLUtility::XwriteXMLHeader (&stream, (QueltoXMLType) xmlType))
            XLogger::Xlog (XLOG_ERROR, logPrefix + ": Error writing header");
        else if (! writeBody (&stream))
            XLogger::Xlog (XLOG_ERROR, logPrefix + ": Error writing panel XML");
        else if (! XXMLUtility::XwriteXMLFooter (&stream))
            XLogger::Xlog (XLOG_ERROR, logPrefix + ": Error writing footer");
        else
        {
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }

    if (! written)
    {
        scratch.deleteTemporaryFile();
        return Result::notWritten;
    }

    const bool read = scratch.getFile().loadFileAsData (bytes);
    scratch.deleteTemporaryFile();
    return read ? Result::done : Result::notReadable;
}
