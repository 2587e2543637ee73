#pragma once

#include "net/protocols/FamilyServiceFixture.h"
#include "ids/XDSPQueltoParameterID.h"
#include "net/protocols/XPelorandService.h"
#include "support/units/RecordingServiceListeners.h"
#include "support/units/SimPelorandUnit.h"

/** Writes the value to the unit's DSP parameter through the service; true when the unit
    acknowledged it. */
inline bool writePelorandValue (XPelorandService& service, XDeviceID* record, XDSPQueltoParameterID& parameter, juce::int32 value)
{
    XPelorandDSPWriteMessage write;
    XPelorandDSPMessage acknowledgement;
    write.XinitializeMessage();
    write.XgetPayload().XloadDSPParameter (parameter);
    write.XgetPayload().XsetValue (value);
    acknowledgement.XinitializeMessage();
    return service.xtcpSendCommandAndGetReply (record, write, acknowledgement);
}

/** A running Pelorand service on a simulated network (see FamilyServiceFixture). */
class PelorandServiceFixture : public FamilyServiceFixture<XPelorandService, SimPelorandUnit, XPelorandDeviceID,
                                                           RecordingPelorandDeviceListener, RecordingPelorandDSPListener,
                                                           &SimUnitNetwork::pelorand>
{
protected:
    /** A record addressing the unit as the proxies do: address, MAC and ID. */
    static std::unique_ptr<XPelorandDeviceID> recordOf (SimPelorandUnit& unit)
    {
        return unit.identityCopy();
    }

    /** Writes the value to the unit's DSP parameter; true when the unit acknowledged it. */
    bool writeValue (XDeviceID* record, XDSPQueltoParameterID& parameter, juce::int32 value)
    {
        return writePelorandValue (*service, record, parameter, value);
    }
};
