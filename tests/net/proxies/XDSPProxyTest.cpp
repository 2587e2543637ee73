#include "ids/XDSPQueltoParameterID.h"
#include "net/proxies/XDSPProxyManager.h"

#include <gtest/gtest.h>

#include <thread>

TEST (XDSPProxyTest, UserValuesEqualInTypeAndContentAreDroppedUnlessForced)
{
    XDSPProxy proxy;
    juce::var one (1);
    EXPECT_TRUE (proxy.XupdateNetwork (one, false));
    EXPECT_TRUE (XDSPProxy::XisSameValue (proxy.XgetCachedValue(), juce::var (1)));

    struct Case { juce::var a, b; bool same; };
    const juce::MemoryBlock ab ("ab", 2), ac ("ac", 2);
    const Case cases[] = {
        { 1, 1, true }, { 1, 1.0, false }, { 1.5, 1.5, true }, { true, 1, false }, { "x", "x", true }, { "x", "y", false },
        { juce::var (ab), juce::var (ab), true }, { juce::var (ab), juce::var (ac), false }, { juce::var (ab), "ab", false },
        { juce::var(), juce::var(), true }, { juce::var(), 0, false } };

    for (auto& c : cases)
        EXPECT_EQ (XDSPProxy::XisSameValue (c.a, c.b), c.same) << c.a.toString() << " / " << c.b.toString();

    juce::var asDouble (1.0);
    proxy.XupdateNetwork (asDouble, false);
    EXPECT_TRUE (proxy.XgetCachedValue().isDouble());
}

TEST (XDSPProxyTest, ReportedValuesCountOnlyWhileOnlineAndOfflineForgetsThem)
{
    XDSPProxy proxy;
    juce::var five (5);
    proxy.XupdateUIObject (five);
    EXPECT_FALSE (proxy.XisValueValid());

    EXPECT_TRUE (proxy.XsetProxyOnlineStatus (true));
    EXPECT_FALSE (proxy.XsetProxyOnlineStatus (true));
    proxy.XupdateUIObject (five);
    EXPECT_TRUE (proxy.XisValueValid());
    EXPECT_EQ ((int) proxy.XgetCachedValue(), 5);

    EXPECT_TRUE (proxy.XsetProxyOnlineStatus (false));
    EXPECT_FALSE (proxy.XisValueValid());
}

TEST (XDSPProxyTest, ValueIsReadWhileAnotherThreadWritesIt)
{
    XDSPProxy proxy;
    proxy.XsetProxyOnlineStatus (true);

    std::thread writer ([&proxy]
    {
        for (int i = 0; i < 2000; ++i)
        {
            juce::var v (juce::String ("value ") + juce::String (i));
            proxy.XupdateUIObject (v);
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        const auto seen = proxy.XgetCachedValue();
        EXPECT_TRUE (seen.isString() || seen.isInt());
    }

    writer.join();
    EXPECT_EQ (proxy.XgetCachedValue().toString(), "value 1999");
}

TEST (XDSPProxyTest, ManagerIsCreatedOnFirstUseAndFindsNoProxyItDidNotMake)
{
    XDSPProxyManager::XdeleteInstance();
    EXPECT_EQ (XDSPProxyManager::C_Singleton, nullptr);

    auto& manager = XDSPProxyManager::XgetInstance();
    EXPECT_EQ (&manager, XDSPProxyManager::C_Singleton);
    EXPECT_EQ (&XDSPProxyManager::XgetInstance(), &manager);

    XDSPQueltoParameterID parameter;
    parameter.XsetModuleDefinitionName ("GAIN");
    EXPECT_FALSE (manager.XhasDSPProxy (7, &parameter));
    EXPECT_EQ (manager.XfindDSPProxy (7, &parameter), nullptr);
    EXPECT_EQ (manager.XfindDSPProxy (7, nullptr), nullptr);

    XDSPProxyManager::XdeleteInstance();
    EXPECT_EQ (XDSPProxyManager::C_Singleton, nullptr);
}
