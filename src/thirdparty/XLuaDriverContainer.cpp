#include "thirdparty/XLuaDriverContainer.h"

#include "ids/XGenericParameterID.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/XLogger.h"
#include "services/XStagedWrite.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cstring>

namespace
{
    constexpr QueltoObjectID luaPageID = 130027;
    constexpr QueltoObjectID scriptEditorID = 220020;
    constexpr QueltoObjectID driverEditorID = 220021;
    constexpr QueltoObjectID pageEditorID = 220008;
    constexpr QueltoPropertyID availableUINamesRow = 203;
}

const juce::String XLuaDriverContainer::C_allowedXMLNode[1] = { "LUA_PANEL" };

XLuaDriverContainer::XLuaDriverContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

void XLuaDriverContainer::XcontainerClone (XBaseContainer* target)
{
    XNamedContainer::XcontainerClone (target);

    if (auto* document = dynamic_cast<XLuaDriverContainer*> (target))
        driverDefinition.XcloneObject (&document->driverDefinition);
}

bool XLuaDriverContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 1;
    editors.clear();

    for (auto editorID : { driverEditorID, scriptEditorID })
        if (auto* editor = XDeviceEditors::XcreateEditor (editorID, owner, this))
            editors.add (editor);

    for (auto* child : children)
        if (auto* editor = XDeviceEditors::XcreateEditorOfKind<XControlPanelContainer> (pageEditorID, owner, child))
            editors.add (editor);

    return true;
}

XBaseObject* XLuaDriverContainer::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    auto* editor = children.contains (child) ? XDeviceEditors::XcreateEditorOfKind<XControlPanelLuaContainer> (pageEditorID, owner, child) : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XcreateObjectEditorForChild: Child not found!");

    return editor;
}

bool XLuaDriverContainer::XcreateDefaultChild()
{
    auto page = XObjectFactory::XcreateOwned<XControlPanelLuaContainer> (luaPageID, this);

    if (page == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XcreateDefaultChild: Error creating Lua panel");
        return false;
    }

    page->viewObjectID = C_noObjectID;
    page->XsetName ("Page 1");

    if (! XaddChild (page.get()))
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XcreateDefaultChild: Error adding Lua panel");
        return false;
    }

    page.release();
    return true;
}

//==============================================================================
bool XLuaDriverContainer::XloadXML (juce::XmlElement* element)
{
    if (element == nullptr)
        return false;

    bool driverLoaded = false;

    for (auto* driverPart : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (driverPart, "DRIVER_DEF"))
            continue;

        for (auto* definition : driverPart->getChildIterator())
            if (XXMLUtility::XtagIs (definition, "DEFINITION") && driverDefinition.XloadXML (definition) != 0)
            {
                driverLoaded = true;
                break;
            }

        if (driverLoaded)
            break;
    }

    if (! driverLoaded)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XloadXML: Driver tag not found!");
        return false;
    }

    bool interfaceLoaded = false;

    for (auto* interfacePart : element->getChildIterator())
        if (XXMLUtility::XtagIs (interfacePart, "LUA_INTERFACE_DEF") && xloadInterface (interfacePart))
        {
            interfaceLoaded = true;
            break;
        }

    if (! interfaceLoaded)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XloadXML: Interface tag not found!");
        return false;
    }

    XpropagateChildModifiedState (false);
    return true;
}

bool XLuaDriverContainer::xloadInterface (juce::XmlElement* element)
{
    return XNamedComponent::XloadXMLAttribute (element) && XloadContainerXML (element);
}

bool XLuaDriverContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    const auto& nl = XXMLUtility::C_snewline;

    return XXMLUtility::XappendText (stream, nl + "<DRIVER_DEF>" + nl)
        && driverDefinition.XupdateXML (stream)
        && XXMLUtility::XappendText (stream, nl + "</DRIVER_DEF>" + nl)
        && XXMLUtility::XappendText (stream, nl + "<LUA_INTERFACE_DEF")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, nl + "</LUA_INTERFACE_DEF>" + nl);
}

bool XLuaDriverContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XNamedComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (availableUINamesRow, false, juce::var (availableUINames));

    for (auto row : { 1, 3, 4, 5, 6, 7, 8, 9, 22 })
        list.XremovePropertyData (row);

    return true;
}

//==============================================================================
void XLuaDriverContainer::XloadDriverXML (const juce::String& path)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    if (path.isEmpty() || ! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XloadDriverXML: Driver file does not exists :" + XLogger::XoutsideText (path));
        return;
    }

    juce::MemoryBlock content;
    juce::String error;
    std::unique_ptr<juce::XmlElement> root;

    if (! file.loadFileAsData (content))
        error = "cannot read the file";
    else
        root = XXMLUtility::XparseXMLData (content.getData(), content.getSize(), error);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaDriverContainer::XloadDriverXML: Cannot Parse XML from file:" + XLogger::XoutsideText (file.getFileName())
                                       + " *** Error : " + error);
        return;
    }

    if (XXMLUtility::XtagIs (root.get(), "QUELTO"))
        if (auto* library = XXMLUtility::XfindFirstChild (root.get(), "LIBRARY"))
            XloadXML (library);
}

juce::String XLuaDriverContainer::XcomputeDriverSignature (const XLuaDeviceDriverDefinition& definition)
{
    const auto text = definition.description + definition.manufacturer + definition.AUTHOR + definition.C_DATE;
    const auto* bytes = text.toRawUTF8();
    return XUtility::XgenerateHashText (bytes, std::strlen (bytes));
}

void XLuaDriverContainer::xbindControlsToDriver()
{
    for (auto* child : children)
    {
        auto* page = dynamic_cast<XControlPanelContainer*> (child);

        if (page == nullptr)
            continue;

        for (auto* element : page->children)
        {
            auto* control = dynamic_cast<XControlBaseComponent*> (element);

            if (control == nullptr || control->XgetParameterCount() == 0)
                continue;

            if (auto* parameter = dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter()))
            {
                control->bindingType = QUELTO_CONTROL_LUA_DRIVER;

                if (parameter->PROTOCOL != (juce::int32) driverDefinition.ID)
                    parameter->PROTOCOL = (juce::int32) driverDefinition.ID;
            }
        }
    }
}

bool XLuaDriverContainer::XsaveDriverXML (const juce::String& path, bool mayReplace, XWriteOutcome* outcome)
{
    driverDefinition.SIGN = XcomputeDriverSignature (driverDefinition);
    driverDefinition.M_DATE = XUtility::XgetCurrentTimeStampUpToSecond();
    xbindControlsToDriver();

    // Written beside the target and renamed over it: a failed save leaves the old file whole.
    enum class Stage { notStarted, header, body, end, done } stage = Stage::notStarted;
    const juce::File target (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    XWriteOutcome outcomeOfWrite = XWriteOutcome::Xfailed (target, EINVAL, "no path");
    const bool written = path.isNotEmpty() && XXMLUtility::XwriteDocument (target, QUELTO_XML_TYPE_LUA_DRIVER, [this, &stage] (juce::OutputStream* stream)
    {
        const auto& nl = XXMLUtility::C_snewline;
        stage = Stage::header;

        if (! XXMLUtility::XappendText (stream, nl + "<LIBRARY>" + nl))
            return false;

        stage = Stage::body;
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);

        if (fileStream == nullptr || ! XupdateXML (fileStream, false, false, false))
            return false;

        stage = Stage::end;

        if (! XXMLUtility::XappendText (stream, nl + "</LIBRARY>" + nl))
            return false;

        stage = Stage::done;
        return true;
    }, false, &outcomeOfWrite, mayReplace);

    if (outcome != nullptr)
        *outcome = outcomeOfWrite;

    // A first save that found a file in its place is the caller's to resolve.
    if (! written && ! mayReplace && outcomeOfWrite.error == EEXIST)
        return false;

    if (! written)
    {
        // Not started: the temporary file could not be made beside the target.
        static const char* const reasons[] = { "Error copying temp file", "Error writing header", "Error writing container data",
                                               "Error writing end tag and footer", "Error copying temp file" };
        XLogger::Xlog (XLOG_ERROR, juce::String ("XLuaDriverContainer::XsaveDriverXML: ") + reasons[(int) stage]
                                       + (outcomeOfWrite.error != 0 ? " (" + outcomeOfWrite.XlogText() + ")" : juce::String()));
        return false;
    }

    XpropagateChildModifiedState (false);
    return true;
}

bool XLuaDriverContainer::XsaveDriverToCache()
{
    // Another instance, or a cache carried over without its settings, may hold the ID: the
    // write itself tells, and the driver moves on to the next free one.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const auto driverID = driverDefinition.ID;
        XWriteOutcome outcome;

        if (XsaveDriverXML (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID), ! newDriver, &outcome))
        {
            newDriver = false;
            return true;
        }

        if (! newDriver || outcome.error != EEXIST)
            return false;

        const auto next = XLuaDeviceDriverDefinition::XnextFreeCustomDriverID (driverID);
        XLogger::Xlog (XLOG_INFO, "XLuaDriverContainer::XsaveDriverToCache: Lua driver ID " + juce::String (driverID)
                                      + " has a file in the driver cache already; the new driver takes " + juce::String (next));
        driverDefinition.ID = next;
        driverDefinition.CTL_PCOL = (juce::int32) next;
        modified = true;
    }

    return false;
}

//==============================================================================
void XLuaDriverContainer::xsetHeaderText (juce::String& field, const juce::String& text)
{
    if (field == text)
        return;

    field = text;
    XpropagateParentModifiedState (true);
}

void XLuaDriverContainer::XsetDriverDescription (const juce::String& text) { xsetHeaderText (driverDefinition.description, text); }
void XLuaDriverContainer::XsetDriverVersion (const juce::String& text)     { xsetHeaderText (driverDefinition.VERSION, text); }
void XLuaDriverContainer::XsetDriverCat2 (const juce::String& text)        { xsetHeaderText (driverDefinition.category2, text); }
void XLuaDriverContainer::XsetDriverAuthor (const juce::String& text)      { xsetHeaderText (driverDefinition.AUTHOR, text); }
