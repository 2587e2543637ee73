#include "net/proxies/XPelorandDeviceProxies.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// A site master keeps no cache on this computer: whether an item goes over is decided by the
// unit's own file info alone, so a repeated deployment costs one info request per item.

namespace
{
    const juce::String C_deployLog ("XPelorandSMDeviceProxy::xloadDeviceSMConfig: ");

    /** One deployment's items, sent to one unit through the service. */
    struct SiteDeployment
    {
        XDeviceProxy& proxy;
        XPelorandService& service;
        XDeviceID& unit;

        /** The unit gets the item unless its copy has the same size and MD5 text. */
        bool sendIfChanged (const juce::String& target, const juce::MemoryBlock& bytes, const juce::String& infoFailed, const juce::String& loadFailed)
        {
            const auto hash = XUtility::XgenerateHashText (bytes.getData(), bytes.getSize());
            juce::String unitHash;
            juce::uint32 unitSize = 0;

            if (! service.XreadFileInfoFromDevice (&unit, target, unitHash, unitSize))
                return fail (infoFailed);

            if ((size_t) unitSize != bytes.getSize() || unitHash != hash)
                if (! service.XloadFileToDevice (&unit, target, hash, static_cast<const unsigned char*> (bytes.getData()), (juce::uint32) bytes.getSize()))
                    return fail (loadFailed);

            step();
            return true;
        }

        /** One item of the plan is done: "f" with the fraction, or the indication cleared at the end. */
        void step() { proxy.XupdateDeviceIDLocalProgress (true, true, {}, 0.0); }

        bool fail (const juce::String& text)
        {
            XLogger::Xlog (XLOG_ERROR, C_deployLog + text);
            proxy.XendProgressPlan();
            return false;
        }

        bool run (XPelorandWebFileListConfig& files, XPelorandPanelImageConfig& images, const juce::String& name)
        {
            const auto& list = images.XgetImages();
            proxy.XbeginProgressPlan (files.fileSources.size() + files.resourceNames.size() + list.size());

            if (! service.XsendDeviceSiteManagerClearConfigRequest (&unit))
                return fail ("error sending config clear command!");

            // Files of this computer that are not there (any more) are left out.
            for (int i = 0; i < files.fileSources.size() && i < files.fileTargets.size(); ++i)
            {
                const auto& source = files.fileSources[i];
                const juce::File file (juce::File::isAbsolutePath (source) ? juce::File (source) : juce::File());
                juce::MemoryBlock bytes;

                if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
                    continue;

                if (! sendIfChanged (files.fileTargets[i], bytes, "error reading file info from device!", "error loading files to device!"))
                    return false;
            }

            // A resource the program does not carry would reach the unit as an empty file.
            for (int i = 0; i < files.resourceNames.size() && i < files.resourceTargets.size(); ++i)
            {
                const auto bytes = XResourceLibrary::XgetNamedResource (XUtility::XconvertFileNameToResourceName (files.resourceNames[i]));

                if (bytes.isEmpty())
                    return fail ("no embedded resource named " + XLogger::XoutsideText (files.resourceNames[i]) + ", error loading resources to device!");

                if (! sendIfChanged (files.resourceTargets[i], bytes, "error reading resources info from device!", "error loading resources to device!"))
                    return false;
            }

            // An absent image still counts its step; each image keeps its place in its name.
            for (int i = 0; i < list.size(); ++i)
            {
                const auto* image = list[i];

                if (image == nullptr || image->isEmpty())
                {
                    step();
                    continue;
                }

                if (! sendIfChanged ("images/PanelImage_" + juce::String (i + 1), *image, "error reading image file info from device!",
                                     "error loading image to device!"))
                    return false;
            }

            proxy.XendProgressPlan();

            if (! service.XsendDeviceNameChangeRequest (&unit, name))
                return fail ("error setting device name!");

            if (! service.XsendDeviceSiteManagerConfigReloadRequest (&unit))
                return fail ("error sending config reload command!");

            return true;
        }
    };
}

bool XPelorandSMDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (command == C_proxyCommandOnlineAction && values.size() <= 1)
    {
        xcheckClock();
        XsetProxyReadyStatus (1);
        return true;
    }

    if (command == C_proxyCommandLoadSiteManager && values.size() == 3)
    {
        auto* files = dynamic_cast<XPelorandWebFileListConfig*> (values[0].getObject());
        auto* images = dynamic_cast<XPelorandPanelImageConfig*> (values[1].getObject());

        if (files == nullptr || images == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, C_deployLog + "Null web file list or image list passed in!");
            return false;
        }

        return xloadDeviceSMConfig (files, images, values[2].toString());
    }

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}

bool XPelorandSMDeviceProxy::xloadDeviceSMConfig (XPelorandWebFileListConfig* files, XPelorandPanelImageConfig* images, const juce::String& name)
{
    auto unit = xgetPelorandSnapshot();
    auto* service = XPelorandService::XgetInstance();
    bool deployed = false;

    if (unit == nullptr || service == nullptr)
        XLogger::Xlog (XLOG_ERROR, C_deployLog + "Invalid Device ID object");
    else
        deployed = SiteDeployment { *this, *service, *unit }.run (*files, *images, name);

    XsetProxyReadyStatus (deployed ? 1 : 2);
    return deployed;
}

void XPelorandSMDeviceProxy::xcheckClock()
{
    auto* definition = XgetDeviceDefinitionCache();
    auto unit = xgetPelorandSnapshot();
    auto* service = XPelorandService::XgetInstance();

    if (definition == nullptr || ! definition->CHECK_CLOCK || unit == nullptr || service == nullptr)
        return;

    juce::String clock;

    if (service->XreadDeviceRTClock (unit.get(), clock) && xcheckDNSTimeZoneFromDevice())
        XupdateClockStatus (true, clock);
}
