#pragma once

#include "definitions/XLuaDeviceDriverDefinition.h"
#include "model/core/XUndoableContainer.h"

/** A Lua device driver as a document of its own: the driver definition (identity, catalogue
    texts, signature, dates, script, device parameters) and its interface, one or more Lua
    control-panel pages. Stored as one XML file of type 15 (the driver file): LIBRARY holding
    DRIVER_DEF with the DEFINITION element, then LUA_INTERFACE_DEF with the LUA_PANEL pages.
    Every installed driver has such a file in the driver cache; the driver library, the import
    and the project devices of Lua drivers read the same file.

    Message thread only; the running driver uses the library's definition, not this document. */
struct XWriteOutcome;

class XLuaDriverContainer : public XNamedContainer
{
public:
    XLuaDriverContainer();
    ~XLuaDriverContainer() override = default;

    /** The pages as the container base copies them, and the driver definition when the target
        is a driver document too. */
    void XcontainerClone (XBaseContainer* target) override;

    /** Panel type 1; the driver editor, the script editor, then one page editor per page in
        child order. The caller owns the editors. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    /** The page editor of one of this document's pages; null (logged) otherwise. */
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    /** Adds a Lua page "Page 1" (a brand-new driver); false (logged) when it cannot be made. */
    bool XcreateDefaultChild() override;

    /** A driver's pages take every kind of control element. */
    bool XisSupportVarnelControlElement() override { return true; }

    /** Reads the LIBRARY element: the first DEFINITION under a DRIVER_DEF that the definition
        accepts, then the first LUA_INTERFACE_DEF that loads. True (modified state cleared)
        when both loaded; a failed load may leave the definition loaded without pages. */
    bool XloadXML (juce::XmlElement* element) override;

    /** Writes DRIVER_DEF and LUA_INTERFACE_DEF; false at the first failed write. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** The named component's rows without name, place, size, colours and font size, plus the
        available UI names. */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;

    /** Reads a driver file into the document. Reports nothing: the outcome shows in the log
        and in the document's contents. */
    void XloadDriverXML (const juce::String& path);

    /** Computes the signature, stamps the modification date, ties the pages' generic bindings
        to this driver, and writes the driver file through a temporary file renamed over the
        target. True when the file is in place; on failure the target stays as it was (the
        signature, date and bindings are changed all the same). With mayReplace false the
        write never takes the place of a file that is there (the outcome's error is EEXIST
        then, not logged: the caller takes another name). */
    bool XsaveDriverXML (const juce::String& path, bool mayReplace = true, XWriteOutcome* outcome = nullptr);

    /** Saves the driver to the cache file of its ID: an edited driver over its own file; a new
        one (newDriver) never over a file that is there: on such a clash it takes the next
        free custom driver ID, its ID and CTL_PCOL both, and tries again. True when saved;
        the driver is then no longer new. */
    bool XsaveDriverToCache();

    /** The driver has no cache file of its own yet (imported, new or copied). */
    bool newDriver = false;

    /** Setters of the header texts: an equal text changes nothing, another one is stored and
        marks the document modified. */
    void XsetDriverDescription (const juce::String& text);
    void XsetDriverVersion (const juce::String& text);
    void XsetDriverCat2 (const juce::String& text);
    void XsetDriverAuthor (const juce::String& text);

    /** MD5 of the UTF-8 bytes of DESC, MANUFACTURER, AUTHOR and C_DATE run together, as 32
        lower-case hex digits: what a save stores in SIGN. */
    static juce::String XcomputeDriverSignature (const XLuaDeviceDriverDefinition& definition);

    XLuaDeviceDriverDefinition driverDefinition;

    /** Filled by the driver editor panel from the pages' controls; shown as a property, never
        written to the file. */
    juce::String availableUINames;

    static const juce::String C_allowedXMLNode[1];

private:
    void xsetHeaderText (juce::String& field, const juce::String& text);
    /** Marks every page control whose first binding is a generic parameter as a Lua-driver
        control of this driver. */
    void xbindControlsToDriver();
    bool xloadInterface (juce::XmlElement* element);

    JUCE_DECLARE_NON_COPYABLE (XLuaDriverContainer)
};
