#pragma once

#include "model/core/QueltoBaseComponent.h"
#include "model/core/XWebControlHash.h"

/** A component that occupies a rectangle in its container: position, size, three colour names
    and a font size, with their XML attributes, property rules and DXF figure. For a component
    that is also a container it loads, writes and prints the container's children and size. */
class XSizableComponent : public XComponent
{
public:
    XSizableComponent() = default;
    ~XSizableComponent() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XtriggerSizableComponentDataModelUpdatedCallback() override;

    /** The drawing point (dx, dy) inside this component's corner in an export with the given
        origin (y grows downwards here and upwards in the drawing), summed in 64 bits so that
        positions from crafted files cannot overflow. */
    juce::Point<int> XdxfPointOf (const juce::Point<int>& origin, juce::int64 dx, juce::int64 dy) const noexcept;
    XComponent* XgetContainerComponent() override;

    /** Writes the element's markup into a generated web page and its object into the page's
        object-list script, recording its bound parameters in the control hash. The plain sized
        element writes only its common lines; false when they cannot be written. */
    virtual bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                                    XWebControlHash& controlHash, int& pageIndex, int& objectCounter);
    /** Writes the element's binding lines into the web server's configuration; none here. */
    virtual bool XgenerateWebConfigFiles (juce::FileOutputStream* stream, XWebControlHash& controlHash);

    /** Opens the element's script object in the next slot of the page's object list (the
        counter advances): its head and its type line with the element's name X_<component ID>. */
    void XwriteWebObjectHead (juce::FileOutputStream* script, int& objectCounter, const juce::String& typeWord) const;

    /** The two lines every script object holds: position (below the page's 30-pixel header) and
        size, then font size and colours. False, logged and nothing written, without both streams
        or without a definition. */
    bool XwriteWebCommonLines (juce::FileOutputStream* page, juce::FileOutputStream* script) const;

    /** A text of the element inside double quotes in a script object, escaped so that it stays
        one string whatever it holds. */
    static juce::String XwebString (const juce::String& text);

    /** Appends UTF-8 text to a generated web file (nothing for a missing stream). */
    static void XwriteWebText (juce::FileOutputStream* stream, const juce::String& text);

    void XgetComponentColourName (juce::String& objectColour, juce::String& borderColour, juce::String& textColour) const;

    /** The RGB value (no alpha byte) of a colour name, looked up without regard to case;
        0xFFFFFF for a name that is not in the colour list. */
    static juce::uint32 XgetColourValue (const juce::String& colourName);

    /** How the DXF figure looks. The plain component is a grey box; DSP modules and option cards
        choose their fill colour and card label, drawing elements print themselves. */
    struct XDXFFigure
    {
        enum Kind { plainBox, colouredBox, none };

        Kind kind = plainBox;
        juce::uint32 fillColour = 0x808080;
        juce::String label;        // written inside a coloured box when not empty
        bool indentLabel = false;  // label starts 22 units in (cards that are no signal source)
    };

    virtual XDXFFigure XgetDXFFigure() const { return {}; }

    /** Read-only flag of the layout rows: editable only in an editing editor that allows
        dragging, and never for a non-editable component. */
    bool XgetLayoutReadOnly (bool editing, bool layout) const { return (editing && layout) ? nonEditable : true; }

    juce::int32 x = 0;
    juce::int32 y = 0;
    juce::int32 width = 10;
    juce::int32 height = 10;
    juce::String objectColourName;
    juce::String textColourName;
    juce::String borderColourName;
    juce::int32 fontSize = 15;
    juce::uint32 pasteTargetMask = 0;

    static const juce::String C_compXTag;
    static const juce::String C_compYTag;
    static const juce::String C_compWidthTag;
    static const juce::String C_compHeightTag;
    static const juce::String C_compColorTag;
    static const juce::String C_compBorderColorTag;
    static const juce::String C_compTextColorTag;
    static const juce::String C_compFontSizeTag;
};
