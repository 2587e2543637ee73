#pragma once

#include "model/core/XUndoableContainer.h"

/** A printable undoable container: title, number and date, a size that follows its children,
    and a DXF page frame with a title block. Projects and schematics are documents. */
class XDocumentContainer : public XUndoableContainer
{
public:
    XDocumentContainer() = default;
    ~XDocumentContainer() override = default;

    bool XaddChild (XBaseObject* child) override;
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;
    void XchildMoved (XBaseObject* child) override;

    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;

    /** Fits the size to the children: right and bottom edges plus a margin, at least the minimum. */
    void XresizeDocumentContainerBasedOnChild();

    /** Room kept right of and below the children. */
    static constexpr int C_rightMargin = 300;
    static constexpr int C_bottomMargin = 200;

    /** The largest width and height a document takes: ample for any site (20,000 components
        span about 40,000 units) and far enough from the integer limit for every sum made of
        positions and sizes. Children beyond it are moved back when they are added. */
    static constexpr int C_largestExtent = 1 << 24;

    /** True for the project document (the project model overrides it). */
    virtual bool XisProjectContainer() const { return false; }

    /** The project texts of the title block: company name (or the project's name when it has
        none), company address and author. Only the project document answers. */
    virtual void XgetProjectFrameTexts (juce::String& companyName, juce::String& companyAddress, juce::String& author) const;

    /** Whether the object is the project document. */
    static bool XisProjectDocument (const XBaseObject* object);

protected:
    /** An editor of the ID for the owner, without view, initialised; null when the ID builds
        nothing. */
    std::unique_ptr<XBaseObject> xcreateEditor (QueltoObjectID editorID, XBaseObject* owner);

public:
    juce::String title;
    juce::String number;
    juce::String date;
    juce::int32 minimumWidth = 700;
    juce::int32 minimumHeight = 700;

private:
    /** Brings a sizable child's position back into the range the size can follow (a crafted
        file may place it near the integer limit) and widens the edges by it. */
    void xfitChild (XBaseObject* child);
    void xapplyFittedSize();
    void xsizeFitReleased() override;

    // The furthest right and bottom edges of the sizable children as last fitted. Adding only
    // widens them, so loading n children costs n steps; a removal or a move fits them anew.
    juce::int64 fittedRight = 0;
    juce::int64 fittedBottom = 0;
    bool childMovedSinceFit = false;

    // What a size-fit hold put off: a fit over every child, or applying the widened edges.
    bool refitPending = false;
    bool sizePending = false;
};
