/*
 * Finds the generic protocols that a project's panel pages and control logic use but the protocol
 * library does not hold. XfindIn gathers the uses, from the pages of each accepted device first
 * and then from the control logic, with one set shared by both searches to keep entries unique.
 * XcheckBeforeLoad runs it over the devices included in a compile and refuses on any hit, while
 * XwarningOnOpen runs it over the whole project and only returns text.
 */
#include "model/project/XMissingProtocols.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "ids/XGenericParameterID.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"

#include <set>

namespace XMissingProtocolsDetail
{
    using XUse = XMissingProtocols::XUse;

    /** Adds a use once: the same protocol on the same page (or block) is one place. */
    void addUse (juce::Array<XUse>& uses, std::set<std::pair<QueltoObjectID, juce::String>>& seen, QueltoObjectID id, juce::String where)
    {
        // The set takes a copy of the text, so it can still be moved into the use afterwards. Two
        // pages of the same name in the same device give the same text and count as one place.
        if (seen.insert ({ id, where }).second)
            uses.add ({ id, std::move (where) });
    }

    /** The pages of a device whose unit receives the protocols their controls use. */
    juce::Array<XControlPanelContainer*> protocolPagesOf (XBaseObject* device)
    {
        if (auto* control = dynamic_cast<XVarnelControlDevice*> (device))
            return control->XgetPanelPages();

        if (auto* wall = dynamic_cast<XZorumDevice*> (device))
            return wall->XgetPanels();

        // Any other kind of device yields no pages, so findOnPages does nothing for it.
        return {};
    }

    void findOnPages (XNamedComponent& device, const juce::Array<XControlPanelContainer*>& pages, juce::Array<XUse>& uses,
                      std::set<std::pair<QueltoObjectID, juce::String>>& seen)
    {
        for (auto* page : pages)
        {
            // The IDs as the push collects them for the unit.
            juce::Array<QueltoObjectID> ids;
            page->XdetermineGenericProtocol (ids);

            // An ID of 0 means no protocol and is skipped rather than reported as missing.
            for (auto id : ids)
                if (id != 0 && ! XMissingProtocols::XisInstalled (id))
                    addUse (uses, seen, id, XLiteral::XformatLiteral (XMessageRow::protocolUsedOnPage,
                                                                      { juce::String ((juce::int64) id), device.name, page->name }));
        }
    }

    void findInControlLogic (XProjectContainer& project, juce::Array<XUse>& uses, std::set<std::pair<QueltoObjectID, juce::String>>& seen)
    {
        auto* logic = project.XgetControlSchematic();

        if (logic == nullptr)
            return;

        for (auto* child : logic->children)
        {
            auto* bridge = dynamic_cast<XCTLIOModuleComponent*> (child);
            // Only a block bound to a generic parameter can name a protocol; a null from either
            // cast drops the child at the test below.
            auto* generic = bridge != nullptr ? dynamic_cast<XDSPGenericParameterID*> (bridge->XgetDSPParameter()) : nullptr;

            if (generic == nullptr || generic->PROTOCOL == 0)
                continue;

            // A block of a Lua-driven device speaks its driver, which the open checks apart.
            const auto id = (QueltoObjectID) generic->PROTOCOL;
            // The lookup may find nothing; the cast below then gives null, and the ID is still
            // judged by the two libraries.
            auto* target = project.XgetChildComponent (generic->XgetDeviceProjectPermID());

            // Any one of these clears the block: its target is a Lua device, its ID belongs to a
            // Lua driver, or the protocol is installed.
            if (dynamic_cast<XDanteLuaDevice*> (target) != nullptr
                || XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.XgetDefinition ((juce::uint32) id) != nullptr
                || XMissingProtocols::XisInstalled (id))
                continue;

            addUse (uses, seen, id, XLiteral::XformatLiteral (XMessageRow::protocolUsedInControlLogic,
                                                              { juce::String ((juce::int64) id), bridge->name }));
        }
    }
}

bool XMissingProtocols::XisInstalled (QueltoObjectID protocolID)
{
    // An ID the library does not know and one it holds as another class both count as not
    // installed.
    return dynamic_cast<XGenericProtocolDefinition*> (
               XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary.XgetDefinition ((juce::uint32) protocolID)) != nullptr;
}

juce::Array<XMissingProtocols::XUse> XMissingProtocols::XfindIn (XProjectContainer& project, const std::function<bool (XBaseDevice&)>& sent)
{
    JUCE_ASSERT_MESSAGE_THREAD

    juce::Array<XUse> uses;
    std::set<std::pair<QueltoObjectID, juce::String>> seen;
    // Without a filter this starts true, so the control logic is searched even in a project with
    // no controller. With a filter, a device that passes it must have the controller option.
    bool controllerSent = ! sent;

    for (auto* child : project.children)
    {
        auto* device = dynamic_cast<XBaseDevice*> (child);
        auto* named = dynamic_cast<XNamedComponent*> (child);

        // The filter is asked last, so it only sees children that are devices with a name.
        if (device == nullptr || named == nullptr || (sent && ! sent (*device)))
            continue;

        if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child); dsp != nullptr && dsp->controllerOption)
            controllerSent = true;

        XMissingProtocolsDetail::findOnPages (*named, XMissingProtocolsDetail::protocolPagesOf (child), uses, seen);
    }

    // Searched once, after the loop, because any device may turn the flag on; this also puts the
    // control logic's uses behind those of the pages.
    if (controllerSent)
        XMissingProtocolsDetail::findInControlLogic (project, uses, seen);

    return uses;
}

bool XMissingProtocols::XcheckBeforeLoad (XProjectContainer& project, const juce::Array<XBaseDevice*>& devices, const juce::Array<bool>& included,
                                          juce::String& message, QueltoResultStatus& status)
{
    const auto uses = XfindIn (project, [&] (XBaseDevice& device)
    {
        // The two arrays run in parallel: a device at index 2 passes only if included[2] is true.
        // A project device that is not in the list gives -1 and is left out, so its missing
        // protocols do not block the load.
        const int index = devices.indexOf (&device);
        return index >= 0 && included[index];
    });

    if (uses.isEmpty())
        return true;

    XraiseStatus (status, QUELTO_RESULT_ERROR);
    // Appended, so text already in the message stays in front of the refusal.
    message << XLiteral::XformatLiteral (XMessageRow::protocolsMissingForLoad, { xlistUses (uses) }) << "\n";
    return false;
}

juce::String XMissingProtocols::XwarningOnOpen (XProjectContainer& project)
{
    // With no filter, this can name protocols that XcheckBeforeLoad would let pass, such as those
    // of devices not included in a load.
    const auto uses = XfindIn (project);
    return uses.isEmpty() ? juce::String() : XLiteral::XformatLiteral (XMessageRow::protocolsMissingOnOpen, { xlistUses (uses) });
}

juce::String XMissingProtocols::xlistUses (const juce::Array<XUse>& uses)
{
    juce::StringArray lines;

    for (auto& use : uses)
        lines.add (use.where);

    // Keeps the order XfindIn found them in, with no line break after the last; XcheckBeforeLoad
    // adds its own.
    return lines.joinIntoString ("\n");
}
