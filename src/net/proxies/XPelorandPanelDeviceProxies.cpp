#include "net/proxies/XPelorandDeviceProxies.h"

#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "services/XLogger.h"

#include <optional>

// PC and touch panels take the same load: the configuration file, then each image, then a
// new name and a restart. Nothing is compared with what the panel holds.

namespace
{
    struct PanelLoadTexts
    {
        const char* fileName;
        const char* nullArguments;
        const char* invalidRecord;
        const char* configFailed;
        const char* cacheFailed;
        const char* imageFailed;
        const char* nameFailed;
        const char* resetFailed;
    };

    const PanelLoadTexts C_pcTexts {
        "PCPanel.xml",
        "XPelorandPCDeviceProxy::xloadDevicePanelConfig: Null panel config or image list passed in!",
        "XPelorandPCDeviceProxy::xloadDevicePanelConfig: Invalid Device ID object",
        "XPelorandPCDeviceProxy::xloadDevicePanelConfig: error updating device Panel Config!",
        "XPelorandPCDeviceProxy->xloadDevicePanelConfig: error writing Schematic to cache file!",
        "XPelorandPCDeviceProxy->xloadDevicePanelConfig: error loading image to device!",
        "XPelorandPCDeviceProxy::xloadDevicePanelConfig: error setting device name!",
        "XPelorandPCDeviceProxy::xloadDevicePanelConfig: error remote reset device!",
    };

    const PanelLoadTexts C_touchTexts {
        "TouchPanel.xml",
        "XPelorandTouchDeviceProxy::xloadDevicePanelConfig: Null panel config or image list passed in!",
        "XPelorandTouchDeviceProxy::xloadDevicePanelConfig: Invalid Device ID object",
        "XPelorandTouchDeviceProxy::xloadDevicePanelConfig: error updating device Panel Config!",
        "XPelorandTouchDeviceProxy->xloadDevicePanelConfig: error writing Panel Schematic to cache file!",
        "XPelorandTouchDeviceProxy->xloadDevicePanelConfig: error loading image to device!",
        "XPelorandTouchDeviceProxy::xloadDevicePanelConfig: error setting device name!",
        "XPelorandTouchDeviceProxy::xloadDevicePanelConfig: error remote reset device!",
    };

    bool sendPanel (XDeviceProxy& proxy, XDeviceID& unit, XPelorandPanelConfig& config, XPelorandPanelImageConfig& images,
                    const juce::String& name, const PanelLoadTexts& texts)
    {
        auto* service = XPelorandService::XgetInstance();
        const auto& data = config.XgetConfig();

        if (service == nullptr || ! service->XloadPCPanelConfigToDevice (&unit, texts.fileName, data.getData(), (juce::uint32) data.getSize()))
        {
            XLogger::Xlog (XLOG_ERROR, texts.configFailed);
            return false;
        }

        // The cache reflects the configuration the panel now holds, even when an image fails.
        if (! config.XwriteToCacheFile())
        {
            XLogger::Xlog (XLOG_ERROR, texts.cacheFailed);
            return false;
        }

        // An absent image keeps its number: the next one is named by its own place in the list.
        const auto& list = images.XgetImages();

        for (int i = 0; i < list.size(); ++i)
        {
            const auto* image = list[i];

            if (image == nullptr)
                continue;

            if (! service->XloadPCImageFileToDevice (&unit, "PanelImage_" + juce::String (i + 1), image->getData(), (juce::uint32) image->getSize()))
            {
                XLogger::Xlog (XLOG_ERROR, texts.imageFailed);
                return false;
            }
        }

        proxy.XendProgressPlan();

        if (! service->XsendDeviceNameChangeRequest (&unit, name))
        {
            XLogger::Xlog (XLOG_ERROR, texts.nameFailed);
            return false;
        }

        if (! service->XsendRemoteResetRequest (&unit, false))
        {
            XLogger::Xlog (XLOG_ERROR, texts.resetFailed);
            return false;
        }

        return true;
    }

    /** Command 17 of either panel kind; other commands are not handled (nullopt). */
    std::optional<bool> loadPanel (XDeviceProxy& proxy, XProxyCommandType command, const juce::Array<juce::var>& values, const PanelLoadTexts& texts)
    {
        if (command != C_proxyCommandLoadPanelConfig || values.size() != 3)
            return std::nullopt;

        auto* config = dynamic_cast<XPelorandPanelConfig*> (values[0].getObject());
        auto* images = dynamic_cast<XPelorandPanelImageConfig*> (values[1].getObject());

        // A wrong argument sends nothing and leaves the ready status alone.
        if (config == nullptr || images == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, texts.nullArguments);
            return false;
        }

        auto snapshot = proxy.XgetDeviceIDSnapshot();
        bool loaded = false;

        if (dynamic_cast<XPelorandDeviceID*> (snapshot.get()) == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, texts.invalidRecord);
        }
        else
        {
            proxy.XbeginProgressPlan (images->XgetImages().size() + 1);
            loaded = sendPanel (proxy, *snapshot, *config, *images, values[2].toString(), texts);
        }

        proxy.XendProgressPlan();
        proxy.XsetProxyReadyStatus (loaded ? 1 : 2);
        return loaded;
    }
}

bool XPelorandPCDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (auto result = loadPanel (*this, command, values, C_pcTexts))
        return *result;

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}

bool XPelorandTouchDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (auto result = loadPanel (*this, command, values, C_touchTexts))
        return *result;

    return XPelorandDeviceProxy::XperformRemoteCommand (command, values);
}
