#pragma once

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "net/protocols/VarnelServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "support/TestDefinitions.h"

#include <memory>

/** One simulated Varnel unit on the running service and a proxy of the given class for it,
    built as the manager builds one: the unit's record, initialisation, the model's definition.
    While a test runs the proxies work in mode 1 (as after start-up) and the Varnel DSP proxies
    do not pause between online retries or before a new sampling rate. */
template <typename Proxy>
class VarnelProxyFixture : public VarnelServiceFixture
{
protected:
    VarnelProxyFixture (unsigned long long id, const juce::String& definitionName) : unitID (id), defaultDefinition (definitionName) {}

    void SetUp() override
    {
        VarnelServiceFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());
        savedMode = XVarnelDeviceProxy::C_varnelDeviceProxyMode.load();
        savedRetryPause = XVarnelDSPDeviceProxy::C_onlineRetryPauseMs.load();
        savedRatePause = XVarnelDSPDeviceProxy::C_samplingRatePauseMs.load();
        XVarnelDeviceProxy::C_varnelDeviceProxyMode = 1;
        XVarnelDSPDeviceProxy::C_onlineRetryPauseMs = 0;
        XVarnelDSPDeviceProxy::C_samplingRatePauseMs = 0;
        unit = &addUnit (unitID);
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        proxy.reset();
        XDSPProxyManager::XdeleteInstance();
        XVarnelDeviceProxy::C_varnelDeviceProxyMode = savedMode;
        XVarnelDSPDeviceProxy::C_onlineRetryPauseMs = savedRetryPause;
        XVarnelDSPDeviceProxy::C_samplingRatePauseMs = savedRatePause;
        TestDefinitions::release();
        VarnelServiceFixture::TearDown();
    }

    /** The loaded definition of that name (the fixture's own when none is named). */
    XVarnelDeviceDefinition* definition (const juce::String& name = {}) const
    {
        return dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (name.isEmpty() ? defaultDefinition : name));
    }

    /** A new proxy for the unit, which now reports the model. */
    void makeProxy (const juce::String& model)
    {
        proxy.reset();
        unit->identity.deviceModelName = model;
        proxy = std::make_unique<Proxy> (recordOf (*unit).release());
        proxy->XobjectInitialize();
        proxy->XsetDeviceDefinitionCache (definition());
    }

    SimVarnelUnit* unit = nullptr;
    std::unique_ptr<Proxy> proxy;

private:
    const unsigned long long unitID;
    const juce::String defaultDefinition;
    juce::uint8 savedMode = 0;
    int savedRetryPause = 0, savedRatePause = 0;
};
