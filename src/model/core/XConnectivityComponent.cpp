/*
 * Keeps the input and output points of a component: loads and saves them as XML, clones them,
 * draws them to DXF, and passes label, link and modified-state calls on to them. The two point
 * lists own their points by raw pointer, and a count beside each list says how many entries are in
 * use, so most loops test both the count and the list size. XloadXML fills the lists either from
 * the definition or from the elements, then numbers the network audio points and has missing
 * offsets computed. Label calls go from a source point to the matching output point and on from
 * there, with a static list per kind of walk that stops a loop.
 */
#include "model/core/XConnectivityComponent.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/QueltoContainer.h"
#include "model/core/RUZ.h"
#include "model/core/XLink.h"
#include "model/core/XObjectFactory.h"
#include "services/XLogger.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

#include <cstring>

// The texts carry the leading space and the opening quote because they are written straight into
// an element. The names inside them must stay the same as those XloadXMLAttribute asks for, or a
// saved value is not found again.
const juce::String XConnectivityComponent::C_numInPointTag (" NUM_IN_IO=\"");
const juce::String XConnectivityComponent::C_numOutPointTag (" NUM_OUT_IO=\"");
const juce::String XConnectivityComponent::C_inOffsetTag (" IN_OFFSET=\"");
const juce::String XConnectivityComponent::C_outOffsetTag (" OUT_OFFSET=\"");
const juce::String XConnectivityComponent::C_chOffsetDoneTag (" CH_OFFSET_DONE=\"");

XConnectivityComponent::~XConnectivityComponent()
{
    xdestroyPoints();
}

// Empties the member lists before the first delete, working from copies. Code that runs while a
// point is being destroyed therefore finds empty lists here instead of pointers to points already
// gone. The counts are left as they are, so a caller that goes on using the component must set
// them itself, as XloadXML does.
void XConnectivityComponent::xdestroyPoints()
{
    // Every point is destroyed, also beyond the counts, so that none is lost.
    auto inputs = inputPoints;
    auto outputs = outputPoints;
    inputPoints.clear();
    outputPoints.clear();

    for (auto* point : inputs)
        delete point;

    for (auto* point : outputs)
        delete point;
}

// The lists are emptied without a delete, so calling this on a component that still holds points
// would lose them. xdestroyPoints has to come first in that case.
void XConnectivityComponent::xresetConnectivityFields()
{
    allowedInputTags = allowedOutputTags = allowedInOutTags = nullptr;
    allowedTagCount = 0;
    inputPoints.clear();
    outputPoints.clear();
    inputCount = outputCount = 0;
    channelOffsetsComputed = false;
    inputOffset = outputOffset = 0;
}

void XConnectivityComponent::XobjectInitialize()
{
    xresetConnectivityFields();
    XNamedComponent::XobjectInitialize();
}

// The definition has to be looked up for the new ID before the rebuild, since the rebuild takes
// the points from it. The result is that of the rebuild, so a class that does not override the
// rebuild gets false here although its ID has already changed.
bool XConnectivityComponent::XreMapObjectID (QueltoObjectID newObjectID)
{
    objectID = newObjectID;
    xlookUpDefinition();
    return XreConstructIOPointsFromDefinition();
}

bool XConnectivityComponent::XreConstructIOPointsFromDefinition()
{
    XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XreConstructIOPointsFromDefinition: Function NOT IMPLEMENTED");
    return false;
}

bool XConnectivityComponent::XcheckLinkLoop (XComponent*, bool, unsigned int)
{
    return true;
}

bool XConnectivityComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XNamedComponent::XloadXMLAttribute (element);
    inputCount = XXMLUtility::XreadInt (element, "NUM_IN_IO");
    outputCount = XXMLUtility::XreadInt (element, "NUM_OUT_IO");
    inputOffset = XXMLUtility::XreadInt (element, "IN_OFFSET");
    outputOffset = XXMLUtility::XreadInt (element, "OUT_OFFSET");
    channelOffsetsComputed = XXMLUtility::XreadFlag (element, "CH_OFFSET_DONE");
    return true;
}

// Zero counts, zero offsets and an unset flag are left out to keep the element short, so an absent
// attribute stands for zero or false. The first failed write ends the method with false.
bool XConnectivityComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XNamedComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (inputCount != 0 && ! XXMLUtility::XappendTagValue (stream, C_numInPointTag, inputCount))    return false;
    if (outputCount != 0 && ! XXMLUtility::XappendTagValue (stream, C_numOutPointTag, outputCount)) return false;
    if (channelOffsetsComputed && ! XXMLUtility::XappendTagValue (stream, C_chOffsetDoneTag, "TRUE"))              return false;
    if (inputOffset != 0 && ! XXMLUtility::XappendTagValue (stream, C_inOffsetTag, inputOffset))    return false;
    if (outputOffset != 0 && ! XXMLUtility::XappendTagValue (stream, C_outOffsetTag, outputOffset)) return false;
    return true;
}

// The base class writes first, then the inputs, then the outputs. The position of a point is not
// written here: it follows from the order of the elements, which is why both loops run upwards.
// Null entries are skipped, so the points behind one move up when the file is read again.
bool XConnectivityComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    if (! XNamedComponent::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
        return false;

    // A point that could not be written fails the document, as any other element does. Every
    // point is written: a device whose channel count comes from its unit may have more than
    // the points a count set in the property sheet reaches.
    for (int i = 0; i < inputPoints.size(); ++i)
        if (auto* point = inputPoints[i]; point != nullptr && ! point->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
            return false;

    for (int i = 0; i < outputPoints.size(); ++i)
        if (auto* point = outputPoints[i]; point != nullptr && ! point->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
            return false;

    return true;
}

// Reads the attributes and then the points in one of two forms. In the older form the elements are
// IN and OUT and fill points the definition has already made; in the newer form each element names
// the object ID of a point, which is created from it. A false return can leave some points loaded;
// they stay in the lists and are destroyed with the component.
bool XConnectivityComponent::XloadXML (juce::XmlElement* element)
{
    if (! XSizableComponent::XloadXML (element))
        return false;

    // The counts and offsets as the file wrote them: what the load makes of them differently
    // is logged at the end. The flag is taken from the element itself, since an attribute
    // reader may already have set it (a device with card slots computes its offsets itself).
    const int fileValues[] = { inputCount, outputCount, inputOffset, outputOffset };
    const bool fileOffsetsComputed = XXMLUtility::XreadFlag (element, "CH_OFFSET_DONE");
    // Taken now because the rebuild near the end may set the flag, and the log needs to know which
    // of the two ways the offsets came about.
    const bool offsetsFromDefinition = ! channelOffsetsComputed;
    bool legacy = false;

    for (auto* child : element->getChildIterator())
        legacy = legacy || XXMLUtility::XtagIs (child, "IN") || XXMLUtility::XtagIs (child, "OUT");

    // One IN or OUT child is enough to treat the whole element as the older form. An element
    // without points takes the other branch and ends with both counts at 0.
    if (legacy)
    {
        // The points must exist before the loop below, which only fills them and never creates
        // one.
        XreConstructIOPointsFromDefinition();

        // Inputs and outputs are read in separate passes so that each kind is numbered from 0
        // however the IN and OUT elements are mixed. For the children IN, OUT, IN the first pass
        // fills inputs 0 and 1, the second output 0.
        for (int pass = 0; pass < 2; ++pass)
        {
            const bool inputs = (pass == 0);
            auto& list = inputs ? inputPoints : outputPoints;
            int i = 0;

            for (auto* child : element->getChildIterator())
            {
                if (! XXMLUtility::XtagIs (child, inputs ? "IN" : "OUT"))
                    continue;

                // An element beyond the points of the definition gives null and fails the load:
                // with 8 inputs the ninth IN element has i = 8, which is not below 8.
                auto* point = juce::isPositiveAndBelow (i, list.size()) ? list[i] : nullptr;

                // Older files often left out the base label and the group: what an element does
                // not say keeps what the definition gave the point.
                const auto definitionBaseLabel = point != nullptr ? point->baseLabel : juce::String();
                const auto definitionGroupType = point != nullptr ? point->groupType : 0;
                const auto definitionGroupIndex = point != nullptr ? point->groupIndex : 0;

                if (point == nullptr || ! point->XloadXML (child))
                {
                    XLogger::Xlog (XLOG_ERROR, juce::String ("XConnectivityComponent::XloadXML: Error loading OLD ")
                                                   + (inputs ? "Input" : "Output") + " point #" + juce::String (i));
                    return false;
                }

                if (! child->hasAttribute ("BLBL"))
                    point->baseLabel = definitionBaseLabel;

                if (! child->hasAttribute ("GT"))
                    point->groupType = definitionGroupType;

                if (! child->hasAttribute ("GI"))
                    point->groupIndex = definitionGroupIndex;

                point->XsetPointIndex (i);
                ++i;
            }

            // Read after the rebuild, so a count that the rebuild changed is the one compared. Too
            // few elements fail here, while too many may already have failed above for want of a
            // point.
            const int count = inputs ? inputCount : outputCount;

            if (i != count)
            {
                XLogger::Xlog (XLOG_ERROR, juce::String ("XConnectivityComponent::XloadXML: Number of IO ") + (inputs ? "IN" : "OUT")
                                               + " points not match with definition " + juce::String (count) + " vs " + juce::String (i));
                return false;
            }
        }
    }
    else
    {
        // Points made before this moment would otherwise stay in front of the loaded ones. The
        // counts start at 0 because they serve as the insert position below, and so they end as
        // the number of points really read, whatever NUM_IN_IO and NUM_OUT_IO said.
        xdestroyPoints();
        inputCount = outputCount = 0;

        for (auto* child : element->getChildIterator())
        {
            int listKind = -1; // 0 input, 1 output

            // Equal UTF-8 text is equal bytes.
            const auto* tag = XXMLUtility::XtagText (*child);
            const auto is = [tag] (const juce::String& allowed) { return std::strcmp (tag, allowed.toRawUTF8()) == 0; };

            // The first tag that matches decides the list. At the same position an input tag wins
            // over an in/out tag and that one over an output tag. Each of the three arrays that is
            // not null must hold allowedTagCount entries.
            for (int j = 0; j < allowedTagCount && listKind < 0; ++j)
            {
                if (allowedInputTags != nullptr && is (allowedInputTags[j]))
                    listKind = 0;
                else if (allowedInOutTags != nullptr && allowedInOutTags[j].isNotEmpty() && is (allowedInOutTags[j]))
                    listKind = 0;
                else if (allowedOutputTags != nullptr && is (allowedOutputTags[j]))
                    listKind = 1;
            }

            // Children that are not points, or that name no object, are skipped without failing
            // the load, since an element may hold other things besides its points.
            if (listKind < 0 || ! XXMLUtility::XhasAttribute (child, "DEF_ID"))
                continue;

            const auto pointID = XXMLUtility::XreadInt (child, "DEF_ID");

            if (pointID == C_noObjectID)
                continue;

            // A point list holds points only; any other object here means a bad file.
            QueltoObjectFamily family;

            // An ID whose family is not found passes this test and is left to the creation below,
            // where a null result fails the load.
            if (XObjectFactory::XgetObjectFamily (pointID, family) && family != QueltoObjectFamily::point)
            {
                XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XloadXML: Not an I/O point object ID:" + juce::String (pointID));
                return false;
            }

            auto point = XObjectFactory::XcreateOwned<RUZ> (pointID, this);

            if (point == nullptr || ! point->XloadXML (child))
                return false;

            // The index equals the list size here, because the lists were emptied and grow
            // together with their counts, so set appends. Ownership passes to the list only now;
            // until this point a failed load still frees the new point.
            if (listKind == 0)
                inputPoints.set (inputCount++, point.release());
            else
                outputPoints.set (outputCount++, point.release());
        }
    }

    for (int i = 0; i < outputCount && i < outputPoints.size(); ++i)
        if (auto* point = outputPoints[i])
            point->XremoveDuplicateOutputLinks();

    XnumberNetworkAudioPoints();

    // A file written before the offsets existed gets them from the definition. The points it
    // holds stay as they are, with their links, also where the definition gives fewer or others.
    if (! channelOffsetsComputed)
    {
        // The flag is up only around this one call. Left set, it would make a later rebuild, such
        // as the one after a change of object ID, keep points it is meant to replace.
        keepingLoadedPoints = true;
        XreConstructIOPointsFromDefinition();
        keepingLoadedPoints = false;
    }

    // Has to come last, after the counts and offsets have their final values.
    xlogLoadedChanges (element, fileValues, fileOffsetsComputed, offsetsFromDefinition);
    return true;
}

void XConnectivityComponent::xlogLoadedChanges (const juce::XmlElement* element, const int (&fileValues)[4], bool fileOffsetsComputed,
                                                bool offsetsFromDefinition)
{
    // The order must match that of fileValues in XloadXML and of the loaded values below: the two
    // counts first, then the two offsets. The choice of text in the loop relies on it.
    const char* attributes[] = { "NUM_IN_IO", "NUM_OUT_IO", "IN_OFFSET", "OUT_OFFSET" };
    const int loaded[] = { inputCount, outputCount, inputOffset, outputOffset };

    // The texts are made only for a value that changed: every component of a file passes here.
    const auto warn = [this, element] (const char* attribute, const juce::String& change)
    {
        const auto written = element->hasAttribute (attribute) ? juce::String (attribute) + "=\"" + element->getStringAttribute (attribute) + "\""
                                                               : juce::String (attribute) + " absent";
        XLogger::Xlog (XLOG_WARNING, "XConnectivityComponent::XloadXML: " + element->getTagName() + " ID " + juce::String ((int) componentID)
                                         + " " + written + " becomes " + change);
    };

    // An element with NUM_IN_IO="8" but six input points logs that it becomes 6 (the points it
    // holds). An index below 2 is a count, the others are offsets.
    for (int i = 0; i < 4; ++i)
        if (loaded[i] != fileValues[i])
            warn (attributes[i], juce::String (loaded[i]) + (i < 2 ? " (the points it holds)" : " (computed from its definition)"));

    if (channelOffsetsComputed != fileOffsetsComputed)
        warn ("CH_OFFSET_DONE", offsetsFromDefinition ? "TRUE (the offsets computed from its definition)"
                                                      : "TRUE (a device with card slots takes its points from its cards)");
}

bool XConnectivityComponent::XsetNetworkChannelIndex (RUZ* point, int index)
{
    // Asked of every point of every component a load makes, mostly of the same few classes.
    thread_local XClassRunCast<XNetworkAudioPoint, 4> asNetwork;

    if (auto* network = asNetwork (point))
    {
        network->XsetNetworkChannelIndex (index);
        return true;
    }

    return false;
}

void XConnectivityComponent::XnumberNetworkAudioPoints()
{
    // Only network audio points use up a number. In a list of plain, network, plain, network the
    // two network points get 0 and 1, not their positions 1 and 3. The loop ends at the first null
    // entry, so points behind one are not numbered.
    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;
        const int count = pass == 0 ? inputCount : outputCount;
        int running = 0;

        for (int i = 0; i < count && i < list.size() && list[i] != nullptr; ++i)
            if (XsetNetworkChannelIndex (list[i], running))
                ++running;
    }
}

// Copies the tags and counts, lets the target build its own points, and then clones point by
// point. The two objects never share a point, which matters because each destroys its own.
void XConnectivityComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XNamedComponent::XobjectClone (target, deep);

    auto* copy = dynamic_cast<XConnectivityComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->allowedInputTags = allowedInputTags;
    copy->allowedOutputTags = allowedOutputTags;
    copy->allowedInOutTags = allowedInOutTags;
    copy->allowedTagCount = allowedTagCount;
    copy->inputCount = inputCount;
    copy->outputCount = outputCount;
    copy->channelOffsetsComputed = channelOffsetsComputed;
    // Called on the copy so that the rebuild of its own class runs. It comes after the counts and
    // tags, which a rebuild may need, and before the loops, which only fill points that are
    // already there.
    copy->XreConstructIOPointsFromDefinition();

    // Only pairs that exist on both sides are cloned. With 12 inputs here and 8 built in the copy,
    // the first 8 are cloned and the rest are left out.
    for (int i = 0; i < inputCount && i < inputPoints.size() && i < copy->inputPoints.size(); ++i)
        if (inputPoints[i] != nullptr && copy->inputPoints[i] != nullptr)
            inputPoints[i]->XobjectClone (copy->inputPoints[i], deep);

    for (int i = 0; i < outputCount && i < outputPoints.size() && i < copy->outputPoints.size(); ++i)
        if (outputPoints[i] != nullptr && copy->outputPoints[i] != nullptr)
            outputPoints[i]->XobjectClone (copy->outputPoints[i], deep);
}

namespace XConnectivityLabels
{
    // Finds the output that carries on the signal of the source point: the first with the same
    // point type, group type, group index and point number. Returns null when the definition does
    // not support propagation or the source is not a point, which ends the walk at this component.
    // The excluded point is never returned.
    RUZ* matchingOutput (XConnectivityComponent& component, XComponent* source, XComponent* excluded)
    {
        auto* definition = dynamic_cast<XConnectivityObjectDefinition*> (component.definition);
        auto* point = dynamic_cast<RUZ*> (source);

        if (definition == nullptr || ! definition->supportsPropagation || point == nullptr)
            return nullptr;

        for (auto* candidate : component.outputPoints)
            if (candidate != nullptr && candidate != excluded && candidate->pointType == point->pointType
                && candidate->groupType == point->groupType && candidate->groupIndex == point->groupIndex
                && candidate->pointNumber == point->pointNumber)
                return candidate;

        return nullptr;
    }

    /** Marks an output point as passing a label on for as long as it lives. A feedback loop
        (a send and return) brings a walk back to an output it is already passing through; the
        walk ends there instead of going round until the stack is gone. */
    class Hop
    {
    public:
        Hop (juce::Array<RUZ*>& walkingOutputs, RUZ* output) : walking (walkingOutputs), point (output)
        {
            // False both for a null point and for one already in the list. The callers treat the
            // two alike: the walk ends there with success.
            entered = point != nullptr && ! walking.contains (point);

            if (entered)
                walking.add (point);
        }

        ~Hop()
        {
            // Only the hop that added the point takes it out. If the inner hop of a loop removed
            // it, the outer one would lose its mark while still passing the label on, and the walk
            // could go round again.
            if (entered)
                walking.removeFirstMatchingValue (point);
        }

        bool entered = false;

    private:
        juce::Array<RUZ*>& walking;
        RUZ* point;
    };

    // One list per step, so that one step started from within another is not cut short.
    juce::Array<RUZ*>& checkWalk()  { static juce::Array<RUZ*> outputs; return outputs; }
    juce::Array<RUZ*>& changeWalk() { static juce::Array<RUZ*> outputs; return outputs; }
    juce::Array<RUZ*>& postWalk()   { static juce::Array<RUZ*> outputs; return outputs; }
}

bool XConnectivityComponent::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& newLabel, juce::String& message)
{
    if (! propagate)
        return true;

    auto* match = XConnectivityLabels::matchingOutput (*this, source, excluded);
    XConnectivityLabels::Hop hop (XConnectivityLabels::checkWalk(), match);
    // entered is true only when match is not null, so the test also guards the call. With nothing
    // to pass on the answer is true, meaning no objection.
    return ! hop.entered || match->XtriggerConnectivityComponentCheckLabelName (true, nullptr, excluded, newLabel, message);
}

bool XConnectivityComponent::XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& newLabel)
{
    if (! propagate)
        return true;

    auto* match = XConnectivityLabels::matchingOutput (*this, source, excluded);
    XConnectivityLabels::Hop hop (XConnectivityLabels::changeWalk(), match);
    // Unlike the check and the post step, this one hands the matched output on as the source
    // instead of null.
    return ! hop.entered || match->XtriggerConnectivityComponentLabelChange (true, match, excluded, flag, newLabel);
}

bool XConnectivityComponent::XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& newLabel)
{
    // The parent is told first, and also when propagate is false. If it answers false, the outputs
    // are not visited.
    if (auto* p = XgetParentComponent())
        if (! p->XtriggerConnectivityComponentPostLabelChangeProcessing (propagate, source, excluded, newLabel))
            return false;

    if (! propagate)
        return true;

    auto* match = XConnectivityLabels::matchingOutput (*this, source, excluded);
    XConnectivityLabels::Hop hop (XConnectivityLabels::postWalk(), match);
    return ! hop.entered || match->XtriggerConnectivityComponentPostLabelChangeProcessing (true, nullptr, excluded, newLabel);
}

bool XConnectivityComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                                 unsigned int& handle, unsigned int colour)
{
    return XNamedComponent::XprintDXFAttribute (stream, origin, second, handle, colour);
}

// Draws the component itself, then the content of a container that has its own drawing, then a
// column of inputs on the left and one of outputs on the right.
bool XConnectivityComponent::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    if (! XprintDXFAttribute (stream, origin, second, handle, 0xFF000000))
        return false;

    // The cast goes sideways: an object of this class may also be a container through its
    // subclass, and for others the result is null and the step is skipped.
    if (auto* container = dynamic_cast<XBaseContainer*> (this))
        if (container->separateDrawing && ! container->XprintContainerDXF (stream, origin, second, handle))
            return false;

    if (origin == nullptr)
        return false;

    juce::Point<int> frame (width, height);

    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;
        // The column starts at 2 for inputs and 15 short of the width for outputs, so 85 for a
        // width of 100. The subtraction is done in 64 bits and cannot overflow.
        const int left = XdxfPointOf (*origin, pass == 0 ? 2 : (juce::int64) width - 15, 0).x;

        for (int i = 0; i < list.size(); ++i)
        {
            if (auto* point = list[i])
            {
                // Rows are 10 apart from 37 on: point 0 at 37, point 3 at 67. The row follows the
                // list index, so a null entry leaves a gap instead of moving the points below it.
                juce::Point<int> anchor (left, XdxfPointOf (*origin, 0, 37 + 10 * i).y);

                if (! point->XprintDXF (stream, &anchor, &frame, handle))
                    return false;
            }
        }
    }

    return true;
}

void XConnectivityComponent::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XfillBOMList: null bomData");
        return;
    }

    XNamedComponent::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);

    bool used = false;

    // The data goes to each input until one of them sets used; the later ones get null instead. If
    // the second of four inputs sets it, the first two are given the data and the last two null.
    // The null also keeps them from being handed an entry already taken.
    for (int i = 0; i < inputPoints.size(); ++i)
        if (auto* point = inputPoints[i])
            point->XfillBOMList (used ? nullptr : data, used, used, list, false, itemNumber, cableNumber);

    if (! used)
        data->inputConnections = "None";
}

// Returns true if the state of this component or of any point changed. Every point is visited even
// after a change is found, since the call also sets the state. The message goes out whenever the
// new state is modified, also when it was so before.
bool XConnectivityComponent::XpropagateChildModifiedState (bool newModified)
{
    bool changed = modified != newModified;
    modified = newModified;

    if (newModified)
        sendChangeMessage();

    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;

        for (int i = 0; i < list.size(); ++i)
            if (list[i] != nullptr && list[i]->XpropagateChildModifiedState (newModified))
                changed = true;
    }

    return changed;
}

// The points stay in the lists; each is only told to let go of its connections.
void XConnectivityComponent::XdisconnectComponent()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;

        for (int i = 0; i < list.size(); ++i)
            if (auto* point = list[i])
                point->XdisconnectComponent();
    }
}

// Each point is given the same container as the component, so the two must be changed together
// through this method and not by setting containerComponent alone.
void XConnectivityComponent::XupdateParentContainer (XComponent* container)
{
    containerComponent = container;

    for (int pass = 0; pass < 2; ++pass)
    {
        auto& list = pass == 0 ? inputPoints : outputPoints;

        for (int i = 0; i < list.size(); ++i)
            if (auto* point = list[i])
                point->XupdateParentContainer (container);
    }
}

bool XConnectivityComponent::XconnectInputPoint (int index, XComponent* link)
{
    if (juce::isPositiveAndBelow (index, inputPoints.size()) && inputPoints[index] != nullptr)
        return inputPoints[index]->XaddInputLink (link);

    XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XconnectInputPoint: Error conencting Input Point index:" + juce::String (index)
                                   + " Available Points:" + juce::String (inputPoints.size()));
    return false;
}

bool XConnectivityComponent::XconnectInOutDestPoint (int index, XComponent* link)
{
    // The point is looked up in the input list although it serves as a link destination here,
    // because in/out points are kept there. A point with another direction is refused and logged
    // like a bad index.
    if (juce::isPositiveAndBelow (index, inputPoints.size()) && inputPoints[index] != nullptr && inputPoints[index]->direction == 2)
        return inputPoints[index]->XaddInOutDestLink (link);

    XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XconnectInOutDestPoint: Error conencting Output Point index:" + juce::String (index));
    return false;
}

// Adds pointers to the strings inside the points, not copies, so they hold only as long as the
// points live. The label is taken if there is one, otherwise the base label. A missing point adds
// null to keep the positions: from index 2 with a count of 5, three entries are added, for points
// 2, 3 and 4.
void XConnectivityComponent::XgetInputPointLabelList (int firstIndex, juce::Array<juce::String*>& labels)
{
    for (int i = firstIndex; i < inputCount; ++i)
    {
        auto* point = juce::isPositiveAndBelow (i, inputPoints.size()) ? inputPoints[i] : nullptr;
        labels.add (point == nullptr ? nullptr : (point->label.isNotEmpty() ? &point->label : &point->baseLabel));
    }
}

// Follows the same rules for the outputs. Entries are appended, so a caller may collect both kinds
// in one array, but must then remember where the outputs begin.
void XConnectivityComponent::XgetOutputPointLabelList (int firstIndex, juce::Array<juce::String*>& labels)
{
    for (int i = firstIndex; i < outputCount; ++i)
    {
        auto* point = juce::isPositiveAndBelow (i, outputPoints.size()) ? outputPoints[i] : nullptr;
        labels.add (point == nullptr ? nullptr : (point->label.isNotEmpty() ? &point->label : &point->baseLabel));
    }
}
