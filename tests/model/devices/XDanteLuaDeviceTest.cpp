#include "model/devices/DeviceFixtures.h"
#include "model/devices/XDanteDevice.h"
#include "model/panels/XControlPanelContainer.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

using namespace DeviceFixtures;

namespace XDanteLuaDeviceTestHelpers
{
    /** An element on a page that records the driver it is moved to. */
    class DriverElement : public XNamedComponent,
                          public XControlPanelElement
    {
    public:
        void XreMapLuaDriver (QueltoObjectID driverID) override { drivers.add (driverID); }
        juce::Array<QueltoObjectID> drivers;
    };
}

using namespace XDanteLuaDeviceTestHelpers;

class XDanteLuaDeviceTest : public DeviceTest
{
protected:
    static XLuaDeviceDriverDefinition* installDriver (juce::uint32 id, const juce::String& signature, bool cacheFile = true,
                                                      int numIn = 2, int numNetIn = 2)
    {
        return installLuaDriver (id, signature, cacheFile, numIn, numNetIn);
    }

    static XDefinitionLibraryManager& manager() { return XDefinitionLibraryManager::C_Singleton; }

    std::unique_ptr<XDanteLuaDevice> device (QueltoObjectID id)
    {
        auto made = make<XDanteLuaDevice> (id);
        EXPECT_NE (made, nullptr);
        return made;
    }
};

//==============================================================================
TEST_F (XDanteLuaDeviceTest, TheDriversIdentityIsWrittenFromTheInstalledDriver)
{
    installDriver (4000010, "official-sign");
    auto* custom = installDriver (4500010, "");

    struct Case { QueltoObjectID id; bool writesSign; };
    const Case cases[] = { { 4000010, false }, { 4500010, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto d = device (c.id);
        d->luaSignature = "<kept & unrefreshed>";
        d->luaAuthor = "Old";

        const auto text = elementText (*d);
        EXPECT_TRUE (text.startsWith ("\n<DANTE_DEVICE DEF_ID=\"" + juce::String (c.id) + "\"")) << text;
        EXPECT_TRUE (text.contains (" LUA_MANF=\"Acme &amp; Sons\" LUA_AUTHOR=\"Ann\" LUA_CDATE=\"2026-01-02\" LUA_DESC=\"Amp &quot;X&quot; driver\"")) << text;
        EXPECT_EQ (text.contains ("LUA_SIGN=\"\""), c.writesSign) << text;

        auto reloaded = writeAndReload<XDanteLuaDevice> (*d, c.id);
        ASSERT_NE (reloaded, nullptr);
        EXPECT_EQ (reloaded->luaManufacturer, "Acme & Sons");
        auto again = writeAndReload<XDanteLuaDevice> (*reloaded, c.id, "again.xml");
        ASSERT_NE (again, nullptr);
        EXPECT_EQ (elementText (*again), elementText (*reloaded));
    }

    // The signature is written escaped; an empty author leaves the attribute out.
    custom->SIGN = "sig<&>";
    custom->AUTHOR = {};
    auto d = device (4500010);
    d->luaAuthor = "Was there";
    const auto text = elementText (*d);
    EXPECT_TRUE (text.contains ("LUA_SIGN=\"sig&lt;&amp;&gt;\"")) << text;
    EXPECT_FALSE (text.contains ("LUA_AUTHOR")) << text;

    // Without an installed driver nothing of it is written.
    auto missing = device (4500099);
    missing->luaManufacturer = "Someone";
    EXPECT_FALSE (elementText (*missing).contains ("LUA_"));
}

TEST_F (XDanteLuaDeviceTest, TheDriverCheckTellsWhatIsMissing)
{
    installDriver (4000020, "", true);
    installDriver (4000021, "", false);
    installDriver (4500020, "abc");
    installDriver (4500021, "moved");

    struct Case { const char* what; QueltoObjectID id; const char* signature; bool ok; int driverID; bool changed; int messageRow; };
    const Case cases[] = {
        { "official, installed", 4000020, "", true, 0, false, -1 },
        { "official, cache file missing", 4000021, "", false, 0, false, 466 },
        { "official, unknown", 4499999, "", false, 0, false, 466 },
        { "custom, same ID", 4500020, "abc", true, 4500020, false, -1 },
        { "custom, installed elsewhere", 4500077, "moved", true, 4500021, true, -1 },
        { "custom, unknown signature", 4500000, "nobody", false, 0, false, 467 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto d = device (c.id);
        d->luaSignature = c.signature;
        d->luaDescription = "Desc";
        d->luaManufacturer = "Manf";
        d->luaAuthor = "Auth";
        d->luaCreateDate = "Date";
        juce::int32 driverID = -1;
        bool changed = true;
        juce::String message ("untouched");
        EXPECT_EQ (d->XcheckAndValidateCustomLuaDriver (driverID, changed, message), c.ok);
        EXPECT_EQ (driverID, c.driverID);
        EXPECT_EQ (changed, c.changed);

        if (c.messageRow < 0)
        {
            EXPECT_EQ (message, "untouched");
            continue;
        }

        juce::String details;
        details << "\n      - " << XLabelText::XgetLabel (405) << "Desc" << "\n      - " << XLabelText::XgetLabel (24) << "Manf"
                << "\n      - " << XLabelText::XgetLabel (401) << "Auth" << "\n      - " << XLabelText::XgetLabel (935) << "Date";
        EXPECT_EQ (message, XLiteral::XgetLiteral (c.messageRow) + juce::String (c.id) + details
                               + (c.messageRow == 466 ? XLiteral::XgetLiteral (468) : juce::String()));
    }

    // An object ID outside the driver range: a log line, the message left alone.
    XDanteLuaDevice outside;
    outside.objectID = 3999999;
    juce::int32 driverID = 5;
    bool changed = true;
    juce::String message ("untouched");
    EXPECT_FALSE (outside.XcheckAndValidateCustomLuaDriver (driverID, changed, message));
    EXPECT_EQ (message, "untouched");
    EXPECT_EQ (countLog ("XDanteLuaDevice::XcheckValidCustomLuaDriver: Object ID not Lua device : 3999999"), 1);
}

TEST_F (XDanteLuaDeviceTest, ChannelCountsComeFromTheDefinitionAndMovingFollowsTheNewDriver)
{
    installDriver (4500030, "a", true, 200, 100);
    installDriver (4500031, "b", true, 3, 4);

    clearLog();
    auto d = device (4500030);
    ASSERT_TRUE (d->XreConstructIOPointsFromDefinition());
    EXPECT_EQ (d->XgetNumIOPoints (4, 0), 200);
    EXPECT_EQ (d->XgetNumIOPoints (2, 0), 0);
    EXPECT_EQ (d->XgetNumIOPoints (2, 1), 2);
    EXPECT_EQ (countLog ("XDeviceIOCard::XsetCustomInputPointsForType: Exceed max number of Input points"), 1);

    // A page with a control: moved to the new driver with the device.
    auto page = std::make_unique<XVarnelControlPanelContainer>();
    page->objectID = 130020;
    page->XobjectInitialize();
    auto* element = new DriverElement();
    page->XaddChild (element);
    d->XaddChild (page.release());

    EXPECT_TRUE (d->XreMapObjectID (4500031));
    EXPECT_EQ (d->objectID, 4500031);
    EXPECT_EQ (d->XgetNumIOPoints (4, 0), 3);
    EXPECT_EQ (d->XgetNumIOPoints (2, 0), 4);
    EXPECT_EQ (element->drivers, juce::Array<QueltoObjectID> ({ 4500031 }));
}
