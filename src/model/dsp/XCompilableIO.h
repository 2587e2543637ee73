#pragma once

#include "model/core/RUZ.h"
#include "model/core/XLink.h"

/** A point of a compilable module: it carries the hop count of the module that drives it and
    the I/O buffer it reads or writes through a compile. The compile initialisation of the
    module kinds sets the four fields back to their construction values before each compile. */
class XCompilableIO : public RUZ
{
public:
    XCompilableIO() = default;
    ~XCompilableIO() override = default;

    static constexpr juce::uint16 C_noBuffer = 0xFFFF;

    /** Stores the hop count on this output point and on the connected input at the far end of
        each of its links. */
    void XsetOutputHopCount (juce::int32 hop);

    /** Takes the buffer; an output point also hands it to its links and to the inputs they end at. */
    void XassignPointAndLinkIOBuffer (juce::uint16 buffer);

    /** Asks every module this output feeds, once per entry of the visited list, to sequence
        itself; true when all of them are sequenced. */
    bool XcompileDestinationObject (juce::Array<juce::uint16>& visited);

    /** Back to the state before a compile: no hop count, no buffer, nothing to release. */
    void XresetCompileState();

    /** The point and link element forms shared by the compilable and the physical points: the
        start tag, the links of the point, and the end tag right after them. */
    static bool XwritePointElement (RUZ& point, juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm);

    /** The filled marker of a point in DXF drawings at its anchor: a 13 x 6 box for audio
        points; for logic points a triangle pointing by direction; for control points a box
        and a triangle; in-out logic and control points have none. */
    static bool XwritePointMarker (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> anchor, QueltoIOType type,
                                   QueltoIOBehavior direction, unsigned int colour);

    juce::int32 hopCount = -1;
    juce::uint16 bufferID = C_noBuffer;
    bool bufferReleased = true;
    bool destinationsCompiled = false;
};

/** A link between compilable points: the buffer it carries and whether the module reading
    through it has taken its own buffers, so that the source buffer may be given back. */
class XCompilableLink : public XLink
{
public:
    XCompilableLink() = default;
    ~XCompilableLink() override = default;

    bool linkReleased = true;
    juce::uint16 bufferID = XCompilableIO::C_noBuffer;
};

/** The compilable point kinds: each fixes its point type, the links it makes, its element and
    its marker in DXF drawings. */
class XCompilablePointKind : public XCompilableIO
{
public:
    void XobjectInitialize() override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                             unsigned int& handle, unsigned int colour) override;
    QueltoObjectID XgetLinkObjectID() override { return C_IOTypeLinkObjectID[kindType]; }

protected:
    explicit XCompilablePointKind (QueltoIOType type, const char* name) : kindType (type), className (name) {}

private:
    const QueltoIOType kindType;
    const char* const className;
};

class XLocalAudioIO : public XCompilablePointKind    { public: XLocalAudioIO()    : XCompilablePointKind (0, "XLocalAudioIO") {} };
class XLocalLogicIO : public XCompilablePointKind    { public: XLocalLogicIO()    : XCompilablePointKind (1, "XLocalLogicIO") {} };
class XLocalControlIO : public XCompilablePointKind  { public: XLocalControlIO()  : XCompilablePointKind (6, "XLocalControlIO") {} };
class XCtlLogicIO : public XCompilablePointKind      { public: XCtlLogicIO()      : XCompilablePointKind (17, "XCtlLogicIO") {} };
class XCtlNumericIO : public XCompilablePointKind    { public: XCtlNumericIO()    : XCompilablePointKind (18, "XCtlNumericIO") {} };
class XCtlByteStreamIO : public XCompilablePointKind { public: XCtlByteStreamIO() : XCompilablePointKind (19, "XCtlByteStreamIO") {} };

/** The compilable link kinds: each names its element. */
class XCompilableLinkKind : public XCompilableLink
{
public:
    juce::String XgetElementName() const override { return elementName; }

protected:
    explicit XCompilableLinkKind (const char* name) : elementName (name) {}

private:
    const char* const elementName;
};

class XLocalAudioLink : public XCompilableLinkKind      { public: XLocalAudioLink()      : XCompilableLinkKind ("LA_LNK") {} };
class XLocalLogicLink : public XCompilableLinkKind      { public: XLocalLogicLink()      : XCompilableLinkKind ("LL_LNK") {} };
class XLocalControlLink : public XCompilableLinkKind    { public: XLocalControlLink()    : XCompilableLinkKind ("LC_LNK") {} };
class XCtlLogicLink : public XCompilableLinkKind        { public: XCtlLogicLink()        : XCompilableLinkKind ("CL_LNK") {} };
class XCtlNumericLink : public XCompilableLinkKind      { public: XCtlNumericLink()      : XCompilableLinkKind ("CN_LNK") {} };
class XCtlByteStreamLink : public XCompilableLinkKind   { public: XCtlByteStreamLink()   : XCompilableLinkKind ("CB_LNK") {} };
