#pragma once

#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"

/** A port of a system component or device on the project schematic. The kinds differ only in
    how they paint: a pin shape by direction (audio, logic, control; system or network colours)
    or a small box with an icon (serial, pot, Ethernet, USB ports). The plain port is a rounded
    white box, red while selected. */
class XGUISystemIO : public XGUIIO
{
public:
    explicit XGUISystemIO (XComponent* model);
    ~XGUISystemIO() override = default;

    void paint (juce::Graphics& g) override;

protected:
    /** How a kind looks. The colours and images are read when painting: the GUI constants are
        filled at start-up, after the view classes exist. */
    struct Look
    {
        enum Shape { plain, audio, logic, control, icon };

        Shape shape = plain;
        const juce::Colour* plainColour = nullptr;
        const juce::Colour* connectedColour = nullptr;
        const juce::Image* iconImage = nullptr;
        const int* iconWidth = nullptr;
        const int* iconHeight = nullptr;
    };

    XGUISystemIO (XComponent* model, Look kindLook);

private:
    void xpaintPlain (juce::Graphics& g);

    Look look;
};

class XGUISystemAudioIO : public XGUISystemIO          { public: explicit XGUISystemAudioIO (XComponent* model); };
class XGUISystemLogicIO : public XGUISystemIO          { public: explicit XGUISystemLogicIO (XComponent* model); };
class XGUISystemControlIO : public XGUISystemIO        { public: explicit XGUISystemControlIO (XComponent* model); };
class XGUISystemNetworkAudioIO : public XGUISystemIO   { public: explicit XGUISystemNetworkAudioIO (XComponent* model); };
class XGUISystemNetworkLogicIO : public XGUISystemIO   { public: explicit XGUISystemNetworkLogicIO (XComponent* model); };
class XGUISystemNetworkControlIO : public XGUISystemIO { public: explicit XGUISystemNetworkControlIO (XComponent* model); };
class XGUISystemRS232IO : public XGUISystemIO          { public: explicit XGUISystemRS232IO (XComponent* model); };
class XGUISystemRS485IO : public XGUISystemIO          { public: explicit XGUISystemRS485IO (XComponent* model); };
class XGUISystemPotIO : public XGUISystemIO            { public: explicit XGUISystemPotIO (XComponent* model); };
class XGUISystemEthernetIO : public XGUISystemIO       { public: explicit XGUISystemEthernetIO (XComponent* model); };
class XGUISystemUSBIO : public XGUISystemIO            { public: explicit XGUISystemUSBIO (XComponent* model); };

/** A cable of the project schematic: a link view in the cable's colour with a yellow label of its
    type and ID beside its start, kept on the editor's canvas. */
class XGUISystemLink : public XGUILink
{
public:
    explicit XGUISystemLink (XComponent* model);
    ~XGUISystemLink() override;

    void XinstantiateGUIChildObject() override;
    void XobtainDataFromModel() override;
    void XshowLinkLoop (bool on) override;
    void XupdatePathPosition() override;

    /** Creates, updates, places or removes the label on the editor's canvas. */
    void xupdateCableLabel();

    juce::Colour cableColour;
    juce::Colour defaultColour;
    juce::String labelText;
    std::unique_ptr<juce::Label> label;

protected:
    XGUISystemLink (XComponent* model, juce::Colour kindDefault);

    /** Highlighted and thick while the whole cable is selected, else the cable colour. */
    void xapplyCableStyle();

    void xselectStateChanged() override;
};

/** A network cable: differs only in its default colour. */
class XGUISystemNetworkLink : public XGUISystemLink
{
public:
    explicit XGUISystemNetworkLink (XComponent* model);
    ~XGUISystemNetworkLink() override = default;
};
