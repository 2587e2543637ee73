/*
 * Keeps a list of named DSP parameters, writes it to and reads it from XML, and guards changes to
 * it. Each entry holds its parameter by value, and the container finds an entry by comparing that
 * parameter, not by name. The checks for adding and renaming return false with a message taken
 * from the literal table. Children are reached through casts, so one of another type is passed
 * over.
 */
#include "model/project/XProjectThirdPartyControl.h"

#include "ids/XUniqueName.h"
#include "model/devices/XDeviceEditors.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

const juce::String XProjectThirdPartyControlContainer::C_allowedXMLNode[1] = { "THIRD_PARTY_CONTROL_OBJECT" };

namespace XProjectThirdPartyControlText
{
    constexpr int notSupportedRow = 270;
    constexpr int alreadyExistsRow = 271;
    constexpr int notFoundRow = 273;
    constexpr int emptyNameRow = 274;
    constexpr int nameUsedRow = 275;
}

//==============================================================================
void XProjectThirdPartyControlComponent::XobjectClone (XBaseObject* target, bool deep)
{
    // The base part is copied before the target's type is known, so a target of the wrong type has
    // already been through the base clone when the error is logged.
    XNamedComponent::XobjectClone (target, deep);

    if (auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (target))
        entry->parameter.XcopyFromIDObject (&parameter);
    else
        XLogger::Xlog (XLOG_ERROR, "XProjectThirdPartyControlComponent::XobjectClone: Invalid object type!");
}

bool XProjectThirdPartyControlComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XNamedComponent::XloadXMLAttribute (element);
    parameter.XloadDSPParamXMLAttribute (element);
    precision = XXMLUtility::XreadInt (element, "PRECISION");
    return true;
}

bool XProjectThirdPartyControlComponent::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    // The chain stops at the first failed write, so the closing tag is never written after a part
    // that failed, and the caller gets false.
    return XXMLUtility::XappendText (stream, "\n<THIRD_PARTY_CONTROL_OBJECT")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</THIRD_PARTY_CONTROL_OBJECT>");
}

bool XProjectThirdPartyControlComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // The attributes go out in a fixed order: those of the base, then the precision, then those of
    // the parameter.
    return XNamedComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, " PRECISION=\"", precision)
        && parameter.XupdateDSPParamXMLAttribute (stream);
}

// The visit works on a temporary binding built from the parameter, not on the parameter itself.
// Whatever it re-points takes effect only when written back here, and the parents are marked
// modified only if that changed something, so a walk that merely reads leaves the project
// unmodified.
void XProjectThirdPartyControlComponent::XforEachReference (const XReferenceVisit& visit)
{
    auto reference = XReference::XofParameter (parameter);
    visit (reference);

    if (XReference::XapplyToParameter (reference, parameter))
        XpropagateParentModifiedState (true);
}

//==============================================================================
XProjectThirdPartyControlContainer::XProjectThirdPartyControlContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

bool XProjectThirdPartyControlContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<THIRD_PARTY_CONTROL")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</THIRD_PARTY_CONTROL>");
}

// Only decides and adds nothing itself. A null candidate is refused with the message left
// untouched, so a caller cannot count on a text with every false.
bool XProjectThirdPartyControlContainer::XaddControlParameterOkay (const XDSPQueltoParameterID* candidate, juce::String& message)
{
    using namespace XProjectThirdPartyControlText;

    if (candidate == nullptr)
        return false;

    if (candidate->XgetDSPModType() == 1)
    {
        message = XLiteral::XgetLiteral (notSupportedRow);
        return false;
    }

    for (auto* child : children)
    {
        if (auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (child); entry != nullptr && entry->parameter.XisTheSame (candidate))
        {
            message = XLiteral::XgetLiteral (alreadyExistsRow);
            return false;
        }
    }

    return true;
}

// Finds the entry first, since the later tests need its present name. The message is set for an
// unknown parameter, an empty name and a name in use; otherwise the result is that of the
// replacement itself.
bool XProjectThirdPartyControlContainer::XrenameControlObjectName (const XDSPQueltoParameterID* candidate, const juce::String& newName, juce::String& message)
{
    using namespace XProjectThirdPartyControlText;

    XProjectThirdPartyControlComponent* entry = nullptr;

    for (auto* child : children)
    {
        if (auto* e = dynamic_cast<XProjectThirdPartyControlComponent*> (child); e != nullptr && e->parameter.XisTheSame (candidate))
        {
            entry = e;
            break;
        }
    }

    if (entry == nullptr)
    {
        message = XLiteral::XgetLiteral (notFoundRow);
        return false;
    }

    if (newName.isEmpty())
    {
        message = XLiteral::XgetLiteral (emptyNameRow);
        return false;
    }

    // This compare is exact. Keeping Gain as Gain ends here as a success with no change, while
    // Gain to gain goes on to the registry test.
    if (newName == entry->name)
        return true;

    // The entry's present name goes along so that the registry can tell the entry's own name from
    // another's. Without a registry the test is skipped.
    if (nameRegistry != nullptr && nameRegistry->XisNameUsedByAnother (newName, entry->name))
    {
        message = XLiteral::XgetLiteral (nameUsedRow);
        return false;
    }

    return entry->XreplaceName (newName);
}

namespace XProjectThirdPartyControlSort
{
    struct ByName
    {
        static int compareElements (const XProjectThirdPartyControlComponent* a, const XProjectThirdPartyControlComponent* b)
        {
            // The compare minds letter case and goes by character code, so Zone sorts before
            // alpha.
            return a->name.compare (b->name);
        }
    };

    struct ByDevice
    {
        static int compareElements (const XProjectThirdPartyControlComponent* a, const XProjectThirdPartyControlComponent* b)
        {
            const auto x = a->parameter.XgetDeviceProjectPermID(), y = b->parameter.XgetDeviceProjectPermID();
            // Devices 3 and 12 give -1, 12 and 3 give 1, and two entries of one device give 0.
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    };
}

// Each insertion searches the list as already sorted by the same key. A list passed in with
// entries must therefore be in the chosen order, or new entries land in the wrong places.
void XProjectThirdPartyControlContainer::Xfill3rdPartyControlList (juce::Array<XProjectThirdPartyControlComponent*>& list, bool byName)
{
    XProjectThirdPartyControlSort::ByName nameOrder;
    XProjectThirdPartyControlSort::ByDevice deviceOrder;

    for (auto* child : children)
    {
        if (auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (child))
        {
            if (byName)
                list.addSorted (nameOrder, entry);
            else
                list.addSorted (deviceOrder, entry);
        }
    }
}

bool XProjectThirdPartyControlContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 0;

    // A null editor is left out and the call still returns true, so success does not promise that
    // the array grew.
    if (auto* editor = XDeviceEditors::XcreateEditor (220014, owner, this))
        editors.add (editor);

    return true;
}
