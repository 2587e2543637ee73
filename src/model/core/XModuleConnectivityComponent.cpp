/*
 * Builds a module's input and output points from its definition and channel counts, or from counts
 * for each point type when userPoints is set. Loading or a property change sets the counts, and
 * XreConstructIOPointsFromDefinition then walks the definition in a fixed order. For each expected
 * point xplacePoint reuses, keeps, replaces or creates the entry at the next position, and what is
 * left over is removed, or kept while keepingLoadedPoints is set. Links name points by their index
 * in these lists, so the order of the walk must not change.
 */
#include "model/core/XModuleConnectivityComponent.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/RUZ.h"
#include "model/core/XObjectFactory.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

const juce::String XModuleConnectivityComponent::C_numInGroupTag (" NUM_IN=\"");
const juce::String XModuleConnectivityComponent::C_numOutGroupTag (" NUM_OUT=\"");
// The two user tags are only beginnings: the point type, an equals sign and a quote are added when
// saving, so type 17 is written as U_IN_17.
const juce::String XModuleConnectivityComponent::C_numUserInTag (" U_IN_");
const juce::String XModuleConnectivityComponent::C_numUserOutTag (" U_OUT_");
// Each value indexes the 21 entries of the user count arrays and so must stay below 21. Their
// order is also the order of the points in the lists, so moving an entry would shift the indexes
// that links refer to.
const juce::int32 XModuleConnectivityComponent::C_userPointTypes[6] = { 0, 1, 6, 17, 18, 19 };

void XModuleConnectivityComponent::XobjectInitialize()
{
    xresetConnectivityFields();

    for (int t = 0; t < 21; ++t)
        userInputCounts[t] = userOutputCounts[t] = 0;

    userPoints = false;
    XNamedComponent::XobjectInitialize();

    // Every component a load creates passes here, with definitions of few classes.
    thread_local XClassRunCast<XConnectivityObjectDefinition, 4> asConnectivity;
    auto* connectivity = asConnectivity (definition);
    // A new module starts with the first count its definition offers, or 0 when it offers none.
    // The definition must therefore be set before initializing.
    inputChannelCount = (connectivity != nullptr && ! connectivity->inCountList.isEmpty()) ? connectivity->inCountList.getFirst() : 0;
    outputChannelCount = (connectivity != nullptr && ! connectivity->outCountList.isEmpty()) ? connectivity->outCountList.getFirst() : 0;
}

// User counts are copied only when they are in use, and only for the types listed in
// C_userPointTypes. The base part is copied in either case, also when the target has the wrong
// type.
void XModuleConnectivityComponent::XobjectClone (XBaseObject* target, bool deep)
{
    if (auto* copy = dynamic_cast<XModuleConnectivityComponent*> (target))
    {
        copy->inputChannelCount = inputChannelCount;
        copy->outputChannelCount = outputChannelCount;

        if (userPoints)
            for (auto t : C_userPointTypes)
            {
                copy->userInputCounts[t] = userInputCounts[t];
                copy->userOutputCounts[t] = userOutputCounts[t];
            }

        copy->userPoints = userPoints;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XModuleConnectivityComponent::XobjectClone: Invalid object type!");
    }

    XConnectivityComponent::XobjectClone (target, deep);
}

// Only reads the counts and builds no points. userPoints is not read here, so it has to be set
// beforehand or the user counts in the element are ignored.
bool XModuleConnectivityComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XConnectivityComponent::XloadXMLAttribute (element);
    inputChannelCount = XXMLUtility::XreadInt (element, "NUM_IN");
    outputChannelCount = XXMLUtility::XreadInt (element, "NUM_OUT");

    if (userPoints)
        for (auto t : C_userPointTypes)
        {
            userInputCounts[t] = XXMLUtility::XreadInt (element, "U_IN_" + juce::String (t));
            userOutputCounts[t] = XXMLUtility::XreadInt (element, "U_OUT_" + juce::String (t));
        }

    return true;
}

bool XModuleConnectivityComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XConnectivityComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // Zero counts are left out of the file, as are user counts that are not positive.
    if (inputChannelCount != 0 && ! XXMLUtility::XappendTagValue (stream, C_numInGroupTag, inputChannelCount))    return false;
    if (outputChannelCount != 0 && ! XXMLUtility::XappendTagValue (stream, C_numOutGroupTag, outputChannelCount)) return false;

    if (userPoints)
    {
        for (auto t : C_userPointTypes)
        {
            if (userInputCounts[t] > 0 && ! XXMLUtility::XappendTagValue (stream, C_numUserInTag + juce::String (t) + "=\"", userInputCounts[t]))
                return false;

            if (userOutputCounts[t] > 0 && ! XXMLUtility::XappendTagValue (stream, C_numUserOutTag + juce::String (t) + "=\"", userOutputCounts[t]))
                return false;
        }
    }

    return true;
}

bool XModuleConnectivityComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XNamedComponent::XloadPropertyAttributes (list, editing, layout);
    const bool readOnly = XgetLayoutReadOnly (editing, layout);

    // With user points the channel counts have no part in building the lists, so they are not
    // offered for editing.
    if (userPoints)
        return true;

    if (auto* connectivity = dynamic_cast<XConnectivityObjectDefinition*> (definition))
    {
        juce::Array<int> inValues, outValues;

        for (auto v : connectivity->inCountList)
            inValues.add (v);

        for (auto v : connectivity->outCountList)
            outValues.add (v);

        // Pairs each text to show with the count it stands for, so both lists of the definition
        // must have the same order.
        list.XsetPropertyOptions (10, connectivity->inCountTexts, inValues);
        list.XsetPropertyOptions (11, connectivity->outCountTexts, outValues);
    }

    list.XaddPropertyData (10, readOnly, juce::var (inputChannelCount));
    list.XaddPropertyData (11, readOnly, juce::var (outputChannelCount));
    return true;
}

// Tries the new count by building the points with it, then goes back if the lists became too long.
// The parent is marked as modified only when the count was kept.
bool XModuleConnectivityComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XNamedComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 10 && property != 11)
        return false;

    // A reference to the field itself, because the rebuild reads the count from there; setting it
    // back below restores the field in the same way.
    auto& count = property == 10 ? inputChannelCount : outputChannelCount;
    const int previous = count;
    const int requested = (int) value;

    if (requested < 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XModuleConnectivityComponent::XupdatePropertyAttributes: Negative channel count " + juce::String (requested));
        return false;
    }

    count = requested;
    XreConstructIOPointsFromDefinition();

    // A count the user sets builds at most C_maxPointsVisited points a list; a larger one is
    // refused and the previous count stays.
    if (inputPoints.size() > C_maxPointsVisited || outputPoints.size() > C_maxPointsVisited)
    {
        XLogger::Xlog (XLOG_ERROR, "XModuleConnectivityComponent::XupdatePropertyAttributes: " + juce::String (requested)
                                       + " channels need more than " + juce::String (C_maxPointsVisited) + " points");
        // The points already exist by now, so the old count alone is not enough: a second rebuild
        // brings the lists back to it.
        count = previous;
        XreConstructIOPointsFromDefinition();
        return false;
    }

    XpropagateParentModifiedState (true);
    return true;
}

// The position moves on for each outcome except a failed creation, after which the next point
// takes the same slot. It never passes the end of the list, so adding at the end puts the point
// exactly at p.
bool XModuleConnectivityComponent::xplacePoint (juce::Array<RUZ*>& list, int oldCount, int& position, int type, int direction,
                                                const juce::String& baseLabel, int group, int groupIndex)
{
    const int p = position;
    const bool existing = p < oldCount && p < list.size() && list[p] != nullptr;

    // The same object stays in place, so its links and its own label survive a rebuild; only the
    // base label is taken anew from the definition.
    if (existing && list[p]->pointType == type && list[p]->direction == direction)
    {
        if (keepingLoadedPoints && list[p]->baseLabel != baseLabel)
            XLogger::Xlog (XLOG_WARNING, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID " + juce::String ((int) componentID)
                                             + (direction == 1 ? " output" : " input") + " point " + juce::String (p) + " BLBL \"" + list[p]->baseLabel
                                             + "\" becomes \"" + baseLabel + "\" of its definition");

        list[p]->baseLabel = baseLabel;
        ++position;
        return true;
    }

    // A point the file holds is kept where the definition gives another: its links stay.
    if (existing && keepingLoadedPoints)
    {
        XLogger::Xlog (XLOG_WARNING, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID " + juce::String ((int) componentID)
                                         + " keeps" + (list[p]->direction == 1 ? " output" : " input") + " point " + juce::String (p) + " of type "
                                         + juce::String (list[p]->pointType) + " as the file holds it; its definition gives type " + juce::String (type));
        ++position;
        return true;
    }

    if (existing)
    {
        auto* replaced = list[p];
        // The slot is emptied and not removed, so the points behind it keep their indexes while
        // this one is exchanged.
        list.set (p, nullptr);
        replaced->XdisconnectComponent();
        delete replaced;
    }

    // The new point belongs to this local owner until release() below hands it to the list. From
    // then on the list's raw pointer is the one to delete, as removeSurplus and the replacement
    // above do.
    auto point = XObjectFactory::XcreateOwned<RUZ> (RUZ::C_IOTypeToObjectID[type], this);

    if (point == nullptr)
    {
        // The slot is not reused for another point; the hole is closed by the surplus removal.
        if (existing)
            list.remove (p);

        return false;
    }

    point->direction = direction;
    point->baseLabel = baseLabel;
    point->XsetPointIndex (p);
    point->groupType = group;
    point->groupIndex = groupIndex;

    if (p < list.size())
        list.set (p, point.release());
    else
        list.add (point.release());

    ++position;
    return true;
}

// Returns false and changes nothing without a definition, even when userPoints is set. Otherwise
// it can be called repeatedly: with unchanged counts each point finds its match and stays.
bool XModuleConnectivityComponent::XreConstructIOPointsFromDefinition()
{
    auto* connectivity = dynamic_cast<XConnectivityObjectDefinition*> (definition);

    if (connectivity == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: no defintion found!");
        return false;
    }

    // Every entry of the lists takes part, so that entries beyond the counts are kept or
    // destroyed exactly once.
    const int oldInputCount = juce::jmax (inputCount, inputPoints.size());
    const int oldOutputCount = juce::jmax (outputCount, outputPoints.size());
    int inputPosition = 0, outputPosition = 0;

    if (userPoints)
    {
        // Inputs and outputs have separate positions. With 2 inputs of type 0 and 1 of type 6,
        // input indexes 0 and 1 get type 0 and index 2 gets type 6.
        for (auto t : C_userPointTypes)
        {
            for (int k = 0; k < userInputCounts[t]; ++k)
                xplacePoint (inputPoints, oldInputCount, inputPosition, t, 0, {}, 0, 0);

            for (int k = 0; k < userOutputCounts[t]; ++k)
                xplacePoint (outputPoints, oldOutputCount, outputPosition, t, 1, {}, 0, 0);
        }
    }
    else
    {
        for (int g = 0; g < 4; ++g)
        {
            // Groups 0 and 3 are built once, group 1 once for each input channel and group 2 once
            // for each output channel. A count of 0 leaves its group out.
            const int repeat = (g == 1) ? inputChannelCount : (g == 2) ? outputChannelCount : 1;

            for (int c = 0; c < repeat && connectivity->groupUsed[g]; ++c)
            {
                // The types are walked inside the channel, so all points of one channel stand
                // together before those of the next.
                for (int t = 0; t < 21; ++t)
                {
                    if (! connectivity->typeUsed[t])
                        continue;

                    // Inputs, then input/outputs (both in the input list), then outputs.
                    for (int d : { 0, 2, 1 })
                    {
                        const auto dimension = XConnectivityObjectDefinition::XdimensionKey (g, t, d);
                        const int n = connectivity->XgetDimensionCount (dimension);

                        for (int k = 0; k < n; ++k)
                        {
                            auto label = connectivity->XgetPointName (XConnectivityObjectDefinition::XpointKey (dimension, k));

                            // The key has no channel in it, so each channel gets the same names;
                            // with 3 channels they are told apart by an added 1, 2 or 3. A group
                            // built once keeps the plain name.
                            if (repeat != 1)
                                label << " " << juce::String (c + 1);

                            if (d == 1)
                                xplacePoint (outputPoints, oldOutputCount, outputPosition, t, d, label, g, c);
                            else
                                xplacePoint (inputPoints, oldInputCount, inputPosition, t, d, label, g, c);
                        }
                    }
                }
            }

            if (g == 0)
            {
                // Group 0 comes first, so where it ends is where the channel points begin: with 2
                // inputs in group 0, inputOffset is 2.
                inputOffset = inputPosition;
                outputOffset = outputPosition;
                channelOffsetsComputed = true;
            }
        }
    }

    auto removeSurplus = [] (juce::Array<RUZ*>& list, int from)
    {
        // Goes from the end to the front, so that removing an entry does not move those still to
        // be visited.
        for (int i = list.size() - 1; i >= from; --i)
        {
            // The point lets go of its links while it is still listed: a link it starts is then
            // found at it, and its removal is recorded for an undo like any other.
            if (auto* point = list[i])
            {
                point->XdisconnectComponent();
                list.set (i, nullptr);
                delete point;
            }

            list.remove (i);
        }
    };

    if (keepingLoadedPoints)
    {
        // Points the file holds beyond those of the definition are kept with their links.
        auto keepSurplus = [this] (juce::Array<RUZ*>& list, int& position, const char* kind)
        {
            if (list.size() <= position)
                return;

            XLogger::Xlog (XLOG_WARNING, "XModuleConnectivityComponent::XreConstructIOPointsFromDefinition: component ID " + juce::String ((int) componentID)
                                             + " keeps " + kind + " points " + juce::String (position) + " to " + juce::String (list.size() - 1)
                                             + ", which its definition does not give, as the file holds them");
            // Moving the position to the end leaves nothing for removeSurplus below. With 6 points
            // in the list and 4 from the definition, points 4 and 5 are reported and the position
            // becomes 6.
            position = list.size();
        };

        keepSurplus (inputPoints, inputPosition, "input");
        keepSurplus (outputPoints, outputPosition, "output");
    }

    removeSurplus (inputPoints, inputPosition);
    removeSurplus (outputPoints, outputPosition);
    // The counts are set only now, when both lists have their final length, and the numbering
    // below runs on that finished state.
    inputCount = inputPosition;
    outputCount = outputPosition;
    XnumberNetworkAudioPoints();
    return true;
}
