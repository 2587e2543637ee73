#pragma once

#include "model/core/XExpandableComponent.h"
#include "model/panels/XControlPanelElement.h"
#include "model/project/XReference.h"

/** The passive graphic items of panels, project drawings and schematics: each is one COMPONENT
    element of its document, offers its fields as property rows and draws itself into DXF. */
class XDrawingComponent : public XDragableComponent,
                          public XControlPanelElement
{
public:
    /** "\n<COMPONENT", the attributes, the children of a container, "\n</COMPONENT>". */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** The read-only flag of an element's own rows: editable only when both flags are set and
        the element is not NON_EDITABLE. */
    bool xrowReadOnly (bool editing, bool layout) const { return XgetLayoutReadOnly (editing, layout); }

    /** Drawing elements print themselves; the plain component box is not drawn for them. */
    XDXFFigure XgetDXFFigure() const override { return { XDXFFigure::none }; }

    /** The DXF position of the element's box: origin.x + x, origin.y - y (DXF y grows up). */
    juce::Point<int> xdxfCorner (const juce::Point<int>* origin) const;
};

/** An ellipse or a rectangle: its outline and an optional fill. */
class XDrawingShapeComponent : public XDrawingComponent
{
public:
    void XobjectInitialize() override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    juce::int32 lineThickness = 1;   // LINE_THICKNESS
    bool fillArea = false;           // FILL_AREA

protected:
    /** Copies the shape fields into a target of the same class, logging the class's line for
        any other target. */
    void xcloneShape (XBaseObject* target, bool deep, const char* className);
};

class XDrawingEllipseComponent : public XDrawingShapeComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    static const juce::String C_elliLineThicknessTag;
    static const juce::String C_elliFillTag;
};

class XDrawingRectangleComponent : public XDrawingShapeComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    static const juce::String C_rectLineThicknessTag;
    static const juce::String C_rectFillTag;
};

/** A line through the element's box (16 kinds: direction and arrow heads). */
class XDrawingLineComponent : public XDrawingComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    juce::int32 lineThickness = 1;   // LINE_THICKNESS
    juce::int32 lineType = 1;        // LINE_TYPE

    static const juce::String C_lineThicknessTag;
    static const juce::String C_lineTypeTag;
};

/** A text label; its template (DYNAMIC_LABEL_TEXT) gives the text of each copy a multi-channel
    expansion makes. */
class XDrawingLabelComponent : public XDrawingComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    juce::String labelText;          // LABEL_TEXT
    juce::String dynamicLabelText;   // DYNAMIC_LABEL_TEXT

    static const juce::String C_inputSubstitudeString;
    static const juce::String C_outputSubstitudeString;
    static const juce::String C_frequencySubstitudeString;
    static const juce::String C_frequencyStringSubtitudeString;
    static const juce::String C_labelTextTag;
    static const juce::String C_labelDynTextTag;
};

/** An embedded web browser showing a home address, with an optional button bar. */
class XDrawingWebBrowserComponent : public XDrawingComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    /** Web pages have no browser kind: the element writes nothing there (logged). */
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    juce::String homeURL;            // WEB_URL
    bool showMenuBar = false;        // WEB_MENU
    bool showReloadButton = false;   // WEB_RELOAD
    bool showBackButton = false;     // WEB_BACK
    bool showForwardButton = false;  // WEB_FORWARD

    static const juce::String C_WebUrlTag;
    static const juce::String C_WebShowMenuTag;
    static const juce::String C_WebShowReloadTag;
    static const juce::String C_WebShowBackTag;
    static const juce::String C_WebShowForwardTag;
};

/** A picture on a panel or drawing; its bytes travel inside the document. */
class XDrawingImageComponent : public XDrawingComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;
    void XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message) override;

    /** Reads the named file into the picture (2 MiB at most); a name read from a file, not
        chosen by the user, must lie inside the picture folders. */
    bool XloadImageDataFromFile (const juce::String& fileName, juce::String& error);

    /** The whole chain for the picture's name (working folder, settings folder, embedded
        resource); clears the reload flag when it finds the picture. */
    bool XloadImageDataFromName (juce::String& error);

    juce::String imageName;          // IMAGE
    juce::MemoryBlock imageData;     // IMAGE_DATA
    bool systemImage = true;         // SYS
    bool imageReloadPending = false;
    bool imageNameChosen = false;    // the name came from the user in this session
    bool imageDataGiven = false;     // the bytes were picked or read from IMAGE_DATA, not loaded by the name

    static const juce::String C_imageTag;
    static const juce::String C_imageDataTag;
    static const juce::String C_systemImageTag;
};

/** A button of a multi-page panel that switches to a page; a caption or a picture. */
class XDrawingPageButtonComponent : public XDrawingComponent,
                                    public XReferenceHolder
{
public:
    /** The page it opens, by name in its own document (a logout button opens none). */
    void XforEachReference (const XReferenceVisit& visit) override;
    /** Whether it opens a page of its own (a logout button logs out instead). */
    virtual bool XopensPage() const { return true; }
    /** Its label, else its type and ID as its properties show them. */
    juce::String XgetHolderText() const override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;
    void XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message) override;

    bool XloadImageDataFromFile (const juce::String& fileName, juce::String& error);
    bool XloadImageDataFromName (juce::String& error);

    juce::int32 buttonType = 1;      // BUTTON_TYPE: 1 caption, 2 picture
    juce::String pageName;           // PAGE_NAME
    juce::String buttonLabel;        // NAME
    juce::String imageName;          // IMAGE
    juce::MemoryBlock imageData;     // IMAGE_DATA
    bool systemImage = true;         // SYS
    bool imageReloadPending = false;
    bool imageNameChosen = false;
    bool imageDataGiven = false;     // as the image element's

    static const juce::String C_buttonTypeTag;
    static const juce::String C_pageNameTag;
    static const juce::String C_buttonLabelTag;
};

/** Logs the operator out of the current page. */
class XDrawingPageLogoutButtonComponent : public XDrawingPageButtonComponent
{
public:
    bool XopensPage() const override { return false; }
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
};

/** Logs the operator out of the whole panel. */
class XDrawingPanelLogoutButtonComponent : public XDrawingPageButtonComponent
{
public:
    bool XopensPage() const override { return false; }
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
};
