/*
 * Brings the proxy's netlist, schematic and preset images in line with the unit and reads over the
 * network what differs by hash, or the netlist and schematic whole when forced. Loading the cache
 * files fills the images and empties the record's hash of a netlist or schematic that does not
 * match; the online check then compares the record with the unit's own report. A check takes the
 * online-check flag first and designLock second, and reads the current values once the images are
 * settled. After its network requests it tests whether its spell has ended, so a late answer is
 * not taken as the unit's state.
 */
#include "net/proxies/XPelorandDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyClock.h"
#include "services/XLogger.h"

namespace
{
    constexpr juce::uint32 C_noDesign = 0xFFFFFFFF;
    // Paused after each failed try, so three failed tries last at least 15 seconds.
    constexpr int C_onlineRetryMs = 5000;
    constexpr juce::uint8 C_noPreset = 0xFF;

    const juce::String C_cacheLog ("XPelorandDSPDeviceProxy::XsetDeviceDefinitionCache: ");
    const juce::String C_checkLog ("XPelorandDSPDeviceProxy->xcheckDSPDeviceOnlineAction: ");

    /** Whether the online spell this check was made for has ended: it reads nothing more and
        sets nothing. */
    bool spellEnded() { return XOnlineSpell::XendedOnThisThread(); }

    /** Ends the online check in every outcome. */
    struct XOnlineCheckScope
    {
        std::function<void()> end;
        ~XOnlineCheckScope() { end(); }
    };
}

// Makes the images belong to unitID before anything is compared or read into them. Images that
// already do are left as they are, since their content and preset hashes are what the check
// compares. Both callers hold designLock.
void XPelorandDSPDeviceProxy::xprepareImages (juce::uint64 unitID)
{
    // The buffer is tested as well as the ID, because XsetDeviceDefinitionCache can leave the
    // netlist deferred, without a buffer to read into.
    if (netlist->XgetBuffer() == nullptr || netlist->XgetDeviceID() != unitID)
        netlist->XinitializeNetlistHeader (unitID, 1);

    if (schematic->XgetDeviceID() != unitID)
        schematic->XsetDeviceID (unitID, {}, 1000);

    if (presets->XgetSlotCount() == 0 || presets->XgetDeviceID() != unitID)
        presets->XinitializePresetHeader (unitID);

    thirdPartyConfig->deviceID = unitID;
}

// Fills the images from the cache files and tests them against the hashes in the unit's record.
// Nothing is read from the unit here; a mismatch only marks the part for the next online check.
// Without a record there is no unit ID to load for, so the images stay untouched.
void XPelorandDSPDeviceProxy::XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition)
{
    XPelorandDeviceProxy::XsetDeviceDefinitionCache (definition);
    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return;

    const auto unitID = record->deviceID;
    const juce::ScopedLock dl (designLock);

    // As for the card families: a unit whose netlist was never read here gets its buffer when
    // its netlist is read (xprepareImages).
    if (definition != nullptr && definition->processor != nullptr && definition->processor->numberOfCores != 1)
        XLogger::Xlog (XLOG_ERROR, "XDSPPelorandNetlist::XinitializeNetlistHeader: number of core must be 1");
    else if (netlist->XgetBuffer() == nullptr && ! XDSPQueltoNetlist::XhasCacheFile (unitID))
        netlist->XdeferNetlistHeader (unitID, 1);
    else
        netlist->XinitializeNetlistHeader (unitID, 1);

    // The load comes first, so only a loaded image is hashed, and a failed load counts as a
    // mismatch.
    const bool netlistMatches = netlist->XloadFromCacheFile() && netlist->XgenerateHash() == record->netlistHash;

    schematic->XsetDeviceID (unitID, {}, 1000);
    const bool schematicMatches = schematic->XloadFromCacheFile() && schematic->XgenerateHash() == record->schematicHash
                                  && schematic->XgetBufferSize() == record->schematicSize;

    presets->XinitializePresetHeader (unitID);

    if (! presets->XloadFromCacheFile())
        XLogger::Xlog (XLOG_ERROR, C_cacheLog + "Error loading preset local cache");

    // Presets have no match test here: xcheckPresets compares these hashes with the unit's slot by
    // slot, so they have to describe what was just loaded.
    presets->XgenerateAllHash();
    thirdPartyConfig->deviceID = unitID;

    if (! netlistMatches)
    {
        XLogger::Xlog (XLOG_ERROR, C_cacheLog + "netlist local cache and hash mismatch");
        XLogger::Xlog (XLOG_ERROR, C_cacheLog + "clearing device ID hash value");
    }

    if (! schematicMatches)
    {
        XLogger::Xlog (XLOG_ERROR, C_cacheLog + "schematic local cache and hash mismatch");
        XLogger::Xlog (XLOG_ERROR, C_cacheLog + "clearing device ID schematic hash value");
    }

    // An emptied hash makes the next online check read that part from the unit.
    xwithPelorandRecord (0, [&] (XPelorandDeviceID& r)
    {
        if (! netlistMatches)
            r.XsetDeviceNetlistHash ({});

        if (! schematicMatches)
            r.XsetDeviceSchematicHash ({});

        return 0;
    });
}

bool XPelorandDSPDeviceProxy::xrunOnlineAction (const XOnlineSpell& spell)
{
    // Started late, after the unit went offline: its values are not the unit's to show.
    if (spell.XhasEnded())
        return false;

    XDSPProxyManager::XgetInstance().XupdateDSPProxyOnlineStatus (XgetDeviceIDNumber(), true);

    // The check runs unforced, reads the current values and writes the cache files. It runs inside
    // XrunTries, which is what lets spellEnded() see this spell.
    return onlineRetry.XrunTries (*this, spell, C_onlineRetryMs, [this] { return xcheckDSPDeviceOnlineAction (false, true, true); },
                                  "XPelorandDSPDeviceProxy");
}

bool XPelorandDSPDeviceProxy::xcheckDSPDeviceOnlineAction (bool forceRead, bool readValues, bool updateCache)
{
    // Skipped while another check or a download holds the unit: not checked, so no caller takes
    // the unit as checked (an online action tries again later). The other may have read the unit
    // before a change this caller has to see, such as a unit restarted during a load.
    if (! xstartOnlineCheckProcess())
        return false;

    // Made only after the flag was obtained; made earlier, a skipped check would release the flag
    // of the check or download that holds it.
    XOnlineCheckScope scope { [this] { xendOnlineCheckProcess(); } };
    return ! spellEnded() && xrunOnlineCheck (forceRead, readValues, updateCache);
}

// Checks the design, then the values, and reports the change. The caller must hold the
// online-check flag: xcheckDSPDeviceOnlineAction takes it, and the download calls this directly
// while it holds the flag itself.
bool XPelorandDSPDeviceProxy::xrunOnlineCheck (bool forceRead, bool readValues, bool updateCache)
{
    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, C_checkLog + "Invalid Device ID object");
        return false;
    }

    bool designChanged = false, presetsChanged = false;

    {
        // Covers the work on the images and ends before the values are read. A download already
        // holds this lock on the same thread, which juce::CriticalSection allows.
        const juce::ScopedLock dl (designLock);
        xprepareImages (record->deviceID);

        if (! xcheckDesign (*record, forceRead, updateCache, designChanged, presetsChanged))
            return false;
    }

    if (spellEnded())
        return false;

    if (readValues && ! XupdateAllDSPValueFromNetwork())
    {
        // A read cut short because the spell ended is no device error, so it is not logged as one.
        if (! spellEnded())
            XLogger::Xlog (XLOG_ERROR, C_checkLog + "error reading or applying Current Value from Device!");

        return false;
    }

    // One action covers both kinds of change. designChanged is set only when updateCache is true,
    // while presetsChanged can be set without it.
    if (designChanged || presetsChanged)
        XsendAction (C_proxyActionDesignFiles);

    return true;
}

// Compares the unit's reported sizes and hashes with the record and reads the netlist and
// schematic that differ, then goes on to the presets. Runs under designLock. False means the
// design was not fully checked, so an online action tries again.
bool XPelorandDSPDeviceProxy::xcheckDesign (XPelorandDeviceID& record, bool forceRead, bool updateCache, bool& designChanged, bool& presetsChanged)
{
    auto* service = XPelorandService::XgetInstance();
    juce::uint32 netlistSize = 0, schematicSize = 0;
    juce::String netlistHash, schematicHash;

    // The chain stops at the first failure, and also when the spell ends between the two requests.
    // The test below tells these apart, so that an ended spell does not set the ready status to 2.
    const bool infoRead = service != nullptr && service->XsendNetlistInfoRequest (&record, netlistSize, netlistHash)
                          && ! spellEnded() && service->XsendSchematicInfoRequest (&record, schematicSize, schematicHash);

    if (spellEnded())
        return false;

    if (! infoRead)
    {
        XLogger::Xlog (XLOG_ERROR, C_checkLog + "error reading Netlist or Schematic info!");
        XsetProxyReadyStatus (2);
        return false;
    }

    // One of the two sizes is enough to treat the unit as holding no design.
    if (netlistSize == C_noDesign || schematicSize == C_noDesign)
    {
        // A unit reset to its factory state: the images of the design it held would be shown
        // and driven as its design.
        XLogger::Xlog (XLOG_INFO, C_checkLog + "Empty Netlist and Schematic");
        netlist->XforgetDesign();
        schematic->XforgetDesign();
        presets->XclearAllPreset();

        if (updateCache)
            presets->XwriteToCacheFile();

        xwithPelorandRecord (0, [] (XPelorandDeviceID& r)
        {
            // With empty hashes and zero sizes, a design the unit reports later differs from the
            // record and is read.
            r.XsetDeviceNetlistHash ({});
            r.XsetDeviceSchematicHash ({});
            r.netlistSize = 0;
            r.schematicSize = 0;
            return 0;
        });

        // The unit answered, but false is still returned: the online action does not mark it ready
        // and asks it again on its next try.
        XsetProxyReadyStatus (3);
        XsendAction (C_proxyActionDesignFiles);
        return false;
    }

    // Each change goes into the proxy's record too, so a failure later keeps what was read.
    const auto updateRecord = [this, &record] (const std::function<void (XPelorandDeviceID&)>& change)
    {
        change (record);
        xwithPelorandRecord (0, [&] (XPelorandDeviceID& r) { change (r); return 0; });
    };

    // The unit's hash is compared with the record's, not with the image's. After a cache mismatch
    // the record's hash is empty, so any hash the unit reports leads to a read.
    if (forceRead || netlistHash != record.netlistHash)
    {
        // The whole capacity is read; the size the unit reported served only for the test for an
        // empty design.
        const bool read = service->XreadNetlistFromDevice (&record, netlist->XgetBuffer(), netlist->XgetCapacity());

        if (spellEnded())
            return false;

        if (! read)
        {
            XLogger::Xlog (XLOG_ERROR, C_checkLog + "error reading Netlist Data from Device!");
            XsetProxyReadyStatus (2);
            return false;
        }

        // The transfer wrote straight into the buffer, so the image is refreshed and hashed again
        // before its hash text is used below.
        netlist->XUpdateCacheFromBuffer (netlist->XgetCapacity());
        netlist->XgenerateHash();

        // The download verifies with updateCache false: the record and the files then stay as they
        // are until it has compared everything and writes them itself.
        if (updateCache)
        {
            updateRecord ([this] (XPelorandDeviceID& r)
            {
                // The hash of the bytes read is recorded, not the one the unit reported. If the
                // unit says A1 and the bytes hash to B2, the next check compares A1 with B2 and
                // reads again.
                r.XsetDeviceNetlistHash (netlist->XgetHashText());
                r.netlistSize = XDSPPelorandNetlist::C_blockSize;
            });

            if (! netlist->XwriteToCacheFile())
                XLogger::Xlog (XLOG_ERROR, C_checkLog + "error writing Netlist to cache file!");

            designChanged = true;
        }
    }

    if (forceRead || schematicSize != record.schematicSize || schematicHash != record.schematicHash)
    {
        // The unit's word is checked before anything is allocated for it.
        auto* buffer = schematic->XcreateReadBackBuffer (schematicSize, XPelorandService::C_maximumSchematicSize, C_checkLog);
        // A null buffer counts as a failed read, and the unit is not asked for the data.
        const bool read = buffer != nullptr && service->XreadSchematicFromDevice (&record, buffer, schematicSize);

        if (spellEnded())
            return false;

        if (! read || (updateCache && ! schematic->XwriteToCacheFile()))
        {
            XLogger::Xlog (XLOG_ERROR, C_checkLog + "error reading Schematic Data from Device!");
            XsetProxyReadyStatus (2);
            return false;
        }

        // Needed after each read: the record below takes this hash text.
        schematic->XgenerateHash();

        if (updateCache)
        {
            updateRecord ([this, schematicSize] (XPelorandDeviceID& r)
            {
                r.XsetDeviceSchematicHash (schematic->XgetHashText());
                r.schematicSize = schematicSize;
            });

            if (! schematic->XwriteToCacheFile())
            {
                XLogger::Xlog (XLOG_ERROR, C_checkLog + "error writing Schematic to cache file!");
                return false;
            }

            designChanged = true;
        }
    }

    return xcheckPresets (record, updateCache, presetsChanged);
}

// Brings each preset slot in line with the unit. A used slot with equal hashes is kept, one with a
// different non-empty hash is read, and one the unit reports without a hash is cleared here if it
// has one. A slot the unit reports as unused is cleared if the image holds a preset there.
bool XPelorandDSPDeviceProxy::xcheckPresets (XPelorandDeviceID& record, bool updateCache, bool& presetsChanged)
{
    constexpr int count = XPelorandCPUPresetInfoMultiMessage::C_presetCount;
    juce::uint8 status[count] = {};
    juce::String names[count], unitHashes[count];
    auto* service = XPelorandService::XgetInstance();

    const bool infoRead = service != nullptr && service->XsendPresetInfoRequest (&record, status, names, unitHashes);

    if (spellEnded())
        return false;

    if (! infoRead)
    {
        XLogger::Xlog (XLOG_ERROR, C_checkLog + "error reading preset info!");
        return false;
    }

    for (juce::uint16 slot = 0; slot < count; ++slot)
    {
        if (status[slot] != C_noPreset)
        {
            if (unitHashes[slot] == presets->XgetHash (slot))
                continue;

            if (unitHashes[slot].isNotEmpty())
            {
                // The buffer is the image's own, so the read replaces the slot in place.
                juce::uint32 size = 0;
                auto* buffer = presets->XgetEntirePresetBuffer (slot, size);

                const bool read = buffer != nullptr && service->XreadPresetDataFromDevice (&record, slot, buffer, size);

                if (spellEnded())
                    return false;

                if (! read)
                {
                    XLogger::Xlog (XLOG_ERROR, C_checkLog + "error reading preset data!");
                    return false;
                }

                // Done only after a complete read. After a failed one the slot keeps its old hash,
                // which differs from the unit's, so the next check reads it again.
                presets->XgenerateHash (slot);
                presetsChanged = true;
            }
            else if (presets->XgetHash (slot).isNotEmpty())
            {
                presets->XclearPreset (slot);
                presetsChanged = true;
            }
        }
        else if (presets->XhasPreset (slot))
        {
            presets->XclearPreset (slot);
            presetsChanged = true;
        }
    }

    // Written once after the loop, so a check that failed at some slot does not write a
    // half-updated set.
    if (presetsChanged && updateCache)
        presets->XwriteToCacheFile();

    xwithPelorandRecord (0, [&] (XPelorandDeviceID& r)
    {
        // The list is rebuilt from nothing, so slots cleared above drop out of the record. This
        // happens without updateCache too.
        r.presetHashes.clear();

        for (juce::uint16 slot = 0; slot < count; ++slot)
            if (presets->XhasPreset (slot) && unitHashes[slot].isNotEmpty())
                r.XsetDevicePresetHash (slot, unitHashes[slot]);

        return 0;
    });

    return true;
}
