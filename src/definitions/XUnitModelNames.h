#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The model names that units report: each is the NAME of the device definition the built-in
    library carries for it. One table serves the proxies' feature choice, the set-up dialog's tab
    choice, the device list and the library (a test holds the library to it). */
namespace XUnitModelNames
{
    /** A wall-plate I/O unit or amplifier of the Varnel family. */
    struct WallPlate
    {
        const char* model;
        /** Embedded resources of the model's built-in design; empty when it runs none. */
        const char* netlist;
        const char* schematic;
        bool bluetooth, usb, amplifier, builtInDesign;
    };

    /** Every wall-plate model, in the order units are matched against them; the built-in library
        carries a device definition and a model row of each. */
    inline const std::vector<WallPlate>& wallPlates()
    {
        static const std::vector<WallPlate> plates = []
        {
            std::vector<WallPlate> rows {
                { "QVT-IO-XLR", "VynXLR_Netlist_dat", "VynXLR_Schematic_xml", false, false, false, true },
                { "QVT-IO-USB", "VynUSB_Netlist_dat", "VynUSB_Schematic_xml", false, true, false, true },
                { "QVT-IO-BT", "VynBT_Netlist_dat", "VynBT_Schematic_xml", true, false, false, true },
                { "MIREL-AMP", "MirelAmp_Netlist_dat", "MirelAmp_Schematic_xml", false, false, true, true },
            };

            // The amplifier models (the maker's names, then this edition's names of the same
            // amplifiers) run no built-in design and read no amplifier state.
            static const std::vector<std::string> amplifiers = []
            {
                std::vector<std::string> names;

                for (const char* prefix : { "KOVA-A", "ZYB-KOVA-A" })
                    for (int i = 1; i <= 8; ++i)
                        names.push_back (prefix + std::to_string (i));

                return names;
            }();

            for (const auto& name : amplifiers)
                rows.push_back ({ name.c_str(), "", "", false, false, false, false });

            // The panels run the XLR plate's design.
            rows.push_back ({ "TARN-P1", "VynXLR_Netlist_dat", "VynXLR_Schematic_xml", false, false, false, true });
            rows.push_back ({ "TARN-P2", "VynXLR_Netlist_dat", "VynXLR_Schematic_xml", false, false, false, true });
            return rows;
        }();

        return plates;
    }

    /** The row of a model name (exact, case-sensitive); null for any other name. */
    inline const WallPlate* wallPlateOf (const juce::String& model)
    {
        for (const auto& plate : wallPlates())
            if (model == plate.model)
                return &plate;

        return nullptr;
    }

    /** The Varnel control unit. It speaks the Pelorand protocol; its records in the device list
        are not restored at start-up: it comes back when it answers again. */
    inline const juce::String varnelController ("GENERIC_VARNEL_CONTROLLER");
}
