/*
 * Keeps a tree of devices, their channels and the channels' labels, beside a flat list of SDP
 * descriptors. An add call finds or creates the record, sets a bit for the kind on the network it
 * was seen on and fires a node event. A remove call clears that bit, and the record goes once no
 * network holds a bit and nothing hangs below it. A removed record is freed right after its event,
 * so a listener may use the pointer only during the callback. Callers also learn of changes
 * through an optional flag, which most calls set but do not reset.
 */
#include "dante/dante_browsing_api/db_browse_network.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

void db_browse_config_init_defaults (db_browse_config* config)
{
    if (config == nullptr)
        return;

    // Zeroing comes first so that fields not assigned below start at 0; placed later, it would
    // wipe the defaults.
    std::memset (config, 0, sizeof (*config));
    config->num_networks = 1;
    config->enabled_networks = 0xFFFFFFFFu;
    config->accept_loopback = 1;
    config->resolve_timeout = { 30, 0 };
}

namespace browse_network_impl
{
    // Capacities at the first allocation; make_room doubles from there, so the device array grows
    // 8, 16, 32 and a label array 1, 2, 4.
    enum : uint32_t { kInitialDevices = 8, kInitialSdps = 8, kInitialChannels = 2, kInitialLabels = 1 };

    // Maps a network number to one of three mask slots. Slots 0 and 1 serve the configured
    // networks, and slot 2 takes every other number. With num_networks 1, network 0 gives slot 0
    // and network 1 gives slot 2; with 2, network 1 gives slot 1. Numbers that fall into slot 2
    // share their bits. A tree without a config counts as having one network.
    unsigned mask_index (const db_browse_network* tree, unsigned network)
    {
        const unsigned networks = tree->config != nullptr ? tree->config->num_networks : 1;
        return network < networks && network < 2 ? network : 2;
    }

    // Must follow each write to a slot, because the decisions to keep or drop a record read the
    // union and not the slots. Slots 0x1, 0 and 0x4 give 0x5.
    void recompute (db_network_types* types)
    {
        types->browse_types = types->networks[0] | types->networks[1] | types->networks[2];
    }

    /** Sets the kind's bit on the network; true when it was not set before. */
    bool set_bit (const db_browse_network* tree, db_network_types* types, unsigned network, uint32_t bit)
    {
        uint32_t& mask = types->networks[mask_index (tree, network)];

        // A repeat sighting on the same network ends here, and callers take false as nothing new.
        if ((mask & bit) != 0)
            return false;

        mask |= bit;
        recompute (types);
        return true;
    }

    // Returns true only when the bit was set. A kind seen in two slots stays in browse_types until
    // it is cleared in both.
    bool clear_bit (const db_browse_network* tree, db_network_types* types, unsigned network, uint32_t bit)
    {
        uint32_t& mask = types->networks[mask_index (tree, network)];

        if ((mask & bit) == 0)
            return false;

        mask &= ~bit;
        recompute (types);
        return true;
    }

    // Asks about one network's slot, where browse_types would answer for all networks together.
    bool has_bit (const db_browse_network* tree, const db_network_types* types, unsigned network, uint32_t bit)
    {
        return (types->networks[mask_index (tree, network)] & bit) != 0;
    }

    // Calls the listener synchronously, before the caller goes on to free or alter the record.
    // Without a listener, the tree changes silently.
    void fire (db_browse_network* tree, uint32_t type, void* record, db_node_change_t change)
    {
        if (tree->node_changed == nullptr)
            return;

        // The node lives on the stack for this one call, so a listener that wants to keep it must
        // copy it.
        db_node_t node {};
        node.type = type;
        // The pointer is stored through the device member whatever the record is; node.type tells
        // the listener whether it is really a channel, a label or an SDP descriptor.
        node._.device = static_cast<db_browse_device*> (record);
        tree->node_changed (tree->context, &node, change);
    }

    void set_changed (int* changed)
    {
        if (changed != nullptr)
            *changed = 1;
    }

    /** Doubles an array of pointers when full; false (array kept) when memory runs out. */
    template <typename T>
    bool make_room (T**& array, uint32_t count, uint32_t& capacity, uint32_t initial)
    {
        if (array != nullptr && count < capacity)
            return true;

        // Doubling a capacity of 0 would stay at 0, hence the initial size for the first
        // allocation.
        const uint32_t grown = capacity == 0 ? initial : capacity * 2;
        // The result goes into its own variable because a failed realloc leaves the old block
        // alive; writing null straight into array would lose it along with its records.
        auto* bigger = static_cast<T**> (std::realloc (array, grown * sizeof (T*)));

        if (bigger == nullptr)
            return false;

        array = bigger;
        capacity = grown;
        return true;
    }

    // Does not check for room, so make_room must have succeeded first. With count 3 and position
    // 1, two pointers move up; with position equal to count, nothing moves and the record is
    // appended.
    template <typename T>
    void insert_at (T** array, uint32_t& count, uint32_t position, T* record)
    {
        std::memmove (array + position + 1, array + position, (count - position) * sizeof (T*));
        array[position] = record;
        ++count;
    }

    // Closes the gap without freeing the record, which the caller still holds for its event. With
    // count 4 and position 1, two pointers move down. The capacity stays as it was.
    template <typename T>
    void remove_at (T** array, uint32_t& count, uint32_t position)
    {
        std::memmove (array + position, array + position + 1, (count - position - 1) * sizeof (T*));
        --count;
    }

    void free_label (db_browse_label* label) { std::free (label); }

    // Frees the labels along with the channel but neither detaches it from its device nor reports
    // it. It also accepts a channel whose label array was not allocated, since num_labels is then
    // 0 and free takes null.
    void free_channel (db_browse_channel* channel)
    {
        for (uint32_t i = 0; i < channel->num_labels; ++i)
            free_label (channel->labels[i]);

        std::free (channel->labels);
        std::free (channel);
    }

    // Frees everything below the device, with no events and without touching the tree's array. A
    // half-built device from get_device passes too: no channels are counted and the null array is
    // harmless to free.
    void free_device (db_browse_device* device)
    {
        for (uint32_t i = 0; i < device->num_channels; ++i)
            free_channel (device->channels[i]);

        std::free (device->channels);
        vector_char__clear (&device->fqdn);
        std::free (device);
    }

    // The descriptor owns its parsed buffer, so both go together. Code that wants the buffer to
    // survive has to null the field first, as the failure path of the SDP addition does.
    void free_sdp (db_browse_sdp_descriptor* sdp)
    {
        sdp_parsed_buffer__delete (sdp->buffer);
        std::free (sdp->name);
        std::free (sdp);
    }

    /** The first device whose name is not below the name, case ignored (the devices are kept
        in that order, so every advert finds its device in logarithmic time). */
    uint32_t device_lower_bound (const db_browse_network* tree, const char* name)
    {
        // Halves the range until low meets high. For "Desk" among "amp", "desk", "mic": middle 1
        // is not below, so high becomes 1; middle 0 is below, so low becomes 1, the result. When
        // all names are below, the result is num_devices, which callers must check before
        // indexing.
        uint32_t low = 0, high = tree->num_devices;

        while (low < high)
        {
            const uint32_t middle = low + (high - low) / 2;

            if (strcasecmp (tree->devices[middle]->name, name) < 0)
                low = middle + 1;
            else
                high = middle;
        }

        return low;
    }

    // The binary search ignores case but the final comparison does not: a device stored as "Amp"
    // is not found as "amp" here, while get_device would take the two for the same device. A null
    // or unknown name gives -1.
    int32_t find_device_index (const db_browse_network* tree, const char* name)
    {
        if (name == nullptr)
            return -1;

        const uint32_t i = device_lower_bound (tree, name);
        return i < tree->num_devices && std::strcmp (tree->devices[i]->name, name) == 0 ? (int32_t) i : -1;
    }

    /** Finds (case-insensitively) or creates a device. */
    aud_error_t get_device (db_browse_network* tree, const char* name, uint32_t* index, bool* created)
    {
        if (name == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        // One search serves both outcomes: the position is either the device itself or the place
        // where a new one keeps the order.
        const uint32_t position = device_lower_bound (tree, name);

        if (position < tree->num_devices && strcasecmp (tree->devices[position]->name, name) == 0)
        {
            *index = position;
            *created = false;
            return AUD_SUCCESS;
        }

        // Growing the array before the device is allocated means insert_at has its room and no
        // longer needs a failure path.
        if (! make_room (tree->devices, tree->num_devices, tree->device_capacity, kInitialDevices))
            return AUD_ERR_NOMEMORY;

        // The strcpy below has no bound of its own; this check gives it one and leaves space for
        // the terminator.
        if (std::strlen (name) >= DANTE_NAME_LENGTH)
            return AUD_ERR_INVALIDPARAMETER;

        auto* device = static_cast<db_browse_device*> (std::calloc (1, sizeof (db_browse_device)));

        if (device == nullptr)
            return AUD_ERR_NOMEMORY;

        vector_char__init (&device->fqdn);
        device->network = tree;

        // The channel array is allocated ahead only when the browse asks for channels. Otherwise
        // it stays null with capacity 0, and make_room creates it if a channel arrives after all.
        if ((tree->types & DB_BROWSE_TYPE_MEDIA_CHANNEL) != 0)
        {
            device->channels = static_cast<db_browse_channel**> (std::calloc (kInitialChannels, sizeof (db_browse_channel*)));

            if (device->channels == nullptr)
            {
                free_device (device);
                return AUD_ERR_NOMEMORY;
            }

            device->channel_capacity = kInitialChannels;
        }

        std::strcpy (device->name, name);
        // Inserting at the lower bound keeps the array sorted, which device_lower_bound depends
        // on.
        insert_at (tree->devices, tree->num_devices, position, device);
        *index = position;
        *created = true;
        return AUD_SUCCESS;
    }

    /** Takes the device out of the tree, reports it removed, frees it. */
    void delete_device (db_browse_network* tree, db_browse_device* device)
    {
        for (uint32_t i = 0; i < tree->num_devices; ++i)
        {
            if (tree->devices[i] == device)
            {
                // Detached before the event, so a listener that walks the tree during the callback
                // no longer meets the device.
                remove_at (tree->devices, tree->num_devices, i);
                break;
            }
        }

        fire (tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_REMOVED);
        free_device (device);
    }

    // Takes the channel out of its device, reports it and frees it with its labels, which get no
    // events of their own. The device stays even if this was its last channel; callers follow up
    // with delete_device_if_empty.
    void delete_channel (db_browse_network* tree, db_browse_channel* channel)
    {
        db_browse_device* device = channel->device;

        for (uint32_t i = 0; i < device->num_channels; ++i)
        {
            if (device->channels[i] == channel)
            {
                remove_at (device->channels, device->num_channels, i);
                break;
            }
        }

        fire (tree, DB_NODE_TYPE_CHANNEL, channel, DB_NODE_CHANGE_REMOVED);
        free_channel (channel);
    }

    // Kinds and channels are tracked apart: a device created just to carry a channel has
    // browse_types 0 and must live until its last channel goes. The device may be freed here, so
    // callers must not use the pointer afterwards.
    void delete_device_if_empty (db_browse_network* tree, db_browse_device* device)
    {
        if (device->types.browse_types == 0 && device->num_channels == 0)
            delete_device (tree, device);
    }

    // Stores the full name and, as host_name, the part before the first dot: "amp-1.local" gives
    // "amp-1". A longer host part is cut to DANTE_NAME_LENGTH - 1 characters. Null counts as the
    // empty text, which clears both.
    bool set_fqdn (db_browse_device* device, const char* fqdn)
    {
        const char* text = fqdn != nullptr ? fqdn : "";
        bool changed = false;
        size_t host = std::strcspn (text, ".");
        host = host < DANTE_NAME_LENGTH - 1 ? host : DANTE_NAME_LENGTH - 1;

        // Comparing the first characters is not enough: with "amp-10" stored and "amp-1" incoming,
        // the five compared characters match, and only the check for a terminator at index 5 shows
        // the difference.
        if (std::strncmp (device->host_name, text, host) != 0 || device->host_name[host] != 0)
        {
            std::memcpy (device->host_name, text, host);
            device->host_name[host] = 0;
            changed = true;
        }

        // The terminator is counted, so the stored vector can be read as a C string and its size
        // compares directly with this length.
        const size_t length = std::strlen (text) + 1;

        if (text[0] == 0)
        {
            if (! vector_char__is_empty (&device->fqdn))
                vector_char__clear (&device->fqdn);
        }
        else if (vector_char__size (&device->fqdn) != length || std::memcmp (device->fqdn.data, text, length) != 0)
        {
            vector_char__assign (&device->fqdn, text, length);
            changed = true;
        }

        return changed;
    }

    // A null address means a zeroed one, so an advert without an address wipes the one stored
    // before. All kinds that carry an address write this same field.
    bool update_address (db_browse_device* device, const db_browse_address* address)
    {
        const db_browse_address wanted = address != nullptr ? *address : db_browse_address {};

        if (device->address.address == wanted.address && device->address.port == wanted.port)
            return false;

        device->address = wanted;
        return true;
    }

    // Writes the value only when its bytes differ and tells whether it did. Comparing bytes lets
    // one template serve integers and plain structs, including those without an equality operator.
    template <typename T>
    bool store (T& field, const T& value)
    {
        if (std::memcmp (&field, &value, sizeof (T)) == 0)
            return false;

        field = value;
        return true;
    }

    /** Stores the text cut to the field; compared uncut, so a longer text differs every time. */
    bool store_text (char* field, size_t size, const char* text)
    {
        const char* value = text != nullptr ? text : "";

        if (std::strcmp (field, value) == 0)
            return false;

        // strncpy adds no terminator when the text has size - 1 characters or more, so the last
        // byte is set by hand.
        std::strncpy (field, value, size - 1);
        field[size - 1] = 0;
        return true;
    }

    /** The common frame of every device addition. */
    template <typename Fill>
    aud_error_t add_device (db_browse_network* tree, unsigned network, const char* name, uint32_t bit, int* out, Fill&& fill)
    {
        if (tree == nullptr || name == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        // A failure in get_device returns before the flag or any event is touched, so callers see
        // either a complete addition or none.
        uint32_t index = 0;
        bool created = false;
        const aud_error_t result = get_device (tree, name, &index, &created);

        if (result != AUD_SUCCESS)
            return result;

        db_browse_device* device = tree->devices[index];
        // The bit and the details are both applied in every case: fill is called on its own and
        // its result merged with |=, so a newly set bit does not skip the storing of the details.
        bool changed = set_bit (tree, &device->types, network, bit);
        changed |= fill (device);
        // Tells the listener which kind the event is about. It holds during the callback and is
        // reset to 0 below.
        device->changed_aspect = bit;

        if (changed || created)
        {
            set_changed (out);
            fire (tree, DB_NODE_TYPE_DEVICE, device, created ? DB_NODE_CHANGE_ADDED : DB_NODE_CHANGE_MODIFIED);
        }
        else
        {
            // A repeated advert with the same data still produces an event, but leaves the
            // caller's changed flag alone.
            fire (tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_UNCHANGED);
        }

        device->changed_aspect = 0;
        return AUD_SUCCESS;
    }

    // Blanks the details of a kind that is gone. Kinds handled by default keep their part, so
    // those values mean something only while the kind's bit is set.
    void zero_part (db_browse_device* device, uint32_t bit)
    {
        switch (bit)
        {
            case DB_BROWSE_TYPE_MEDIA_DEVICE: device->routing = {}; break;
            case DB_BROWSE_TYPE_CONMON_DEVICE: device->conmon = {}; break;
            case DB_BROWSE_TYPE_VIA_DEVICE: device->via = {}; break;
            default: break;
        }
    }

    /** Clears the kind on the network; true when its bit was set. */
    bool withdraw_kind (db_browse_network* tree, db_browse_device* device, unsigned network, uint32_t bit)
    {
        if (! clear_bit (tree, &device->types, network, bit))
            return false;

        // The details are shared by all networks, so they are blanked when the last one withdraws.
        // A media device seen on networks 0 and 1 keeps its routing part when it leaves network 0.
        if ((device->types.browse_types & bit) == 0)
            zero_part (device, bit);

        // A device with channels outlives its last kind, and then drops its names here; the next
        // advert stores them afresh.
        if (device->types.browse_types == 0)
        {
            device->host_name[0] = 0;
            vector_char__clear (&device->fqdn);
        }

        return true;
    }

    // Withdraws one kind on one network, then either reports the device as modified or, when no
    // kind and no channel is left, deletes it. An unknown name gives DB_ERR_NO_SUCH_DEVICE.
    aud_error_t remove_kind (db_browse_network* tree, unsigned network, const char* name, uint32_t bit, int* out)
    {
        if (tree == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        const int32_t index = find_device_index (tree, name);

        if (index < 0)
            return DB_ERR_NO_SUCH_DEVICE;

        db_browse_device* device = tree->devices[index];

        // Withdrawing a kind that was not set on this network counts as success, with no event and
        // no changed flag.
        if (! withdraw_kind (tree, device, network, bit))
            return AUD_SUCCESS;

        device->changed_aspect = bit;
        set_changed (out);

        if (device->types.browse_types != 0 || device->num_channels != 0)
        {
            fire (tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_MODIFIED);
            device->changed_aspect = 0;
        }
        else
        {
            // changed_aspect is not reset on this path, because the device no longer exists after
            // the call.
            delete_device (tree, device);
        }

        return AUD_SUCCESS;
    }

    /** Finds or creates the channel with the id; the device is created (and reported) first. */
    aud_error_t get_channel (db_browse_network* tree, const char* device_name, uint16_t id, const dante_formats* formats, int* out,
                             db_browse_channel** channel_out, bool* created_out)
    {
        uint32_t index = 0;
        bool device_created = false;
        aud_error_t result = get_device (tree, device_name, &index, &device_created);

        if (result != AUD_SUCCESS)
            return result;

        db_browse_device* device = tree->devices[index];

        // The listener hears of the device before it hears of the channel, whose event the caller
        // fires once this function returns.
        if (device_created)
        {
            set_changed (out);
            fire (tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_ADDED);
        }

        // Channels are kept in ascending id order, and the default is to append. With ids 1, 2, 5
        // and a new id 3, the scan stops at 5 and leaves position 2. An existing channel is
        // returned as it is, without looking at the formats passed in.
        uint32_t position = device->num_channels;

        for (uint32_t i = 0; i < device->num_channels; ++i)
        {
            if (device->channels[i]->id == id)
            {
                *channel_out = device->channels[i];
                *created_out = false;
                return AUD_SUCCESS;
            }

            if (device->channels[i]->id > id)
            {
                position = i;
                break;
            }
        }

        db_browse_channel* channel = nullptr;
        // Each allocation runs only if the one before it succeeded, so a single cleanup below
        // covers every way of failing.
        result = make_room (device->channels, device->num_channels, device->channel_capacity, kInitialChannels) ? AUD_SUCCESS : AUD_ERR_NOMEMORY;

        if (result == AUD_SUCCESS)
        {
            channel = static_cast<db_browse_channel*> (std::calloc (1, sizeof (db_browse_channel)));
            result = channel != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
        }

        if (result == AUD_SUCCESS)
        {
            channel->labels = static_cast<db_browse_label**> (std::calloc (kInitialLabels, sizeof (db_browse_label*)));
            result = channel->labels != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
        }

        if (result != AUD_SUCCESS)
        {
            // free_channel is used and not delete_channel, because the channel is not in the
            // device's array yet and has no device pointer.
            if (channel != nullptr)
                free_channel (channel);

            // Takes back a device that was created just for this channel, so that its ADDED event
            // is matched by a REMOVED one.
            if (device->types.browse_types == 0 && device->num_channels == 0)
            {
                delete_device (tree, device);
                set_changed (out);
            }

            return result;
        }

        // delete_channel finds the device's array through this pointer.
        channel->device = device;
        channel->id = id;
        channel->label_capacity = kInitialLabels;

        // Formats are stored when the channel is created. Null leaves them zeroed, and the legacy
        // encodings below are derived from whatever is stored here, so the order matters.
        if (formats != nullptr)
            channel->formats = *formats;

        dante_legacy_encodings legacy {};
        channel->legacy_encodings = dante_formats_get_legacy_encodings (&channel->formats, &legacy);
        insert_at (device->channels, device->num_channels, position, channel);
        *channel_out = channel;
        *created_out = true;
        return AUD_SUCCESS;
    }

    // Writes without a capacity check, so make_room must have succeeded before. The list is
    // unsorted; entries are searched one by one.
    void add_sdp_entry_at_end (db_browse_network* tree, db_browse_sdp_descriptor* sdp)
    {
        tree->sdps[tree->num_sdps++] = sdp;
    }

    // Copies the name but takes over the buffer pointer. On null the buffer still belongs to the
    // caller, as nothing here frees it.
    db_browse_sdp_descriptor* new_sdp (uint32_t key, const char* name, sdp_parsed_buffer* buffer)
    {
        auto* sdp = static_cast<db_browse_sdp_descriptor*> (std::calloc (1, sizeof (db_browse_sdp_descriptor)));

        if (sdp == nullptr)
            return nullptr;

        sdp->name_length = (uint32_t) std::strlen (name) + 1;
        sdp->name = static_cast<char*> (std::malloc (sdp->name_length));

        if (sdp->name == nullptr)
        {
            std::free (sdp);
            return nullptr;
        }

        std::memcpy (sdp->name, name, sdp->name_length);
        sdp->key = key;
        sdp->buffer = buffer;
        return sdp;
    }

    // Key and name must both match, case included, so the same name under two keys makes two
    // entries.
    int32_t find_sdp (const db_browse_network* tree, uint32_t key, const char* name)
    {
        for (uint32_t i = 0; i < tree->num_sdps; ++i)
            if (tree->sdps[i]->key == key && std::strcmp (tree->sdps[i]->name, name) == 0)
                return (int32_t) i;

        return -1;
    }
}

// Starts with null arrays, which make_room allocates on the first insertion. The config is kept as
// a pointer and read on each bit access, so it must outlive the tree, and changing num_networks
// while records exist would make their bits map to other slots.
db_browse_network* db_browse_network_new (const db_browse_config* config, uint32_t types)
{
    auto* tree = static_cast<db_browse_network*> (std::calloc (1, sizeof (db_browse_network)));

    if (tree == nullptr)
        return nullptr;

    tree->config = config;
    tree->types = types;
    return tree;
}

// Clears without events, so a listener hears nothing of the records lost here. The arrays go after
// the clearing, which still walks them; the config is left to its owner.
void db_browse_network_delete (db_browse_network* tree)
{
    if (tree == nullptr)
        return;

    db_browse_network_clear (tree, 0);
    std::free (tree->devices);
    std::free (tree->sdps);
    std::free (tree);
}

// The same context is handed to the node callback and the network callback; the tree stores the
// bare pointer and does not free it.
void db_browse_network_set_context (db_browse_network* tree, void* context) { if (tree != nullptr) tree->context = context; }
void db_browse_network_set_node_changed_callback (db_browse_network* tree, db_browse_node_changed_fn callback) { if (tree != nullptr) tree->node_changed = callback; }
void db_browse_network_set_network_changed_callback (db_browse_network* tree, db_browse_network_changed_fn callback) { if (tree != nullptr) tree->network_changed = callback; }

// Null needs no check here, since both calls test for it themselves.
void db_browse_network_clear (db_browse_network* tree, int notify)
{
    db_browse_network_clear_devices (tree, notify);
    db_browse_network_clear_sdp_descriptors (tree, notify);
}

// With notify set, a listener gets one REMOVED event per device; channels and labels vanish with
// their device without events of their own.
void db_browse_network_clear_devices (db_browse_network* tree, int notify)
{
    if (tree == nullptr)
        return;

    for (uint32_t i = 0; i < tree->num_devices; ++i)
    {
        if (notify)
            browse_network_impl::fire (tree, DB_NODE_TYPE_DEVICE, tree->devices[i], DB_NODE_CHANGE_REMOVED);

        browse_network_impl::free_device (tree->devices[i]);
    }

    // Only the count is reset: the array and its capacity stay for the next devices, and
    // db_browse_network_delete frees them.
    tree->num_devices = 0;
}

// Each descriptor takes its parsed buffer with it, so pointers into a buffer end here too. The
// array itself is kept for reuse.
void db_browse_network_clear_sdp_descriptors (db_browse_network* tree, int notify)
{
    if (tree == nullptr)
        return;

    for (uint32_t i = 0; i < tree->num_sdps; ++i)
    {
        if (notify)
            browse_network_impl::fire (tree, DB_NODE_TYPE_SDP_DESCRIPTOR, tree->sdps[i], DB_NODE_CHANGE_REMOVED);

        browse_network_impl::free_sdp (tree->sdps[i]);
    }

    tree->num_sdps = 0;
}

// The add and remove functions do not call this; they set their changed flag, and it is for the
// caller to announce the network change, for instance once after several additions.
void db_browse_network_fire_network_changed (db_browse_network* tree)
{
    if (tree != nullptr && tree->network_changed != nullptr)
        tree->network_changed (tree->context);
}

// Adds or refreshes the media kind. A null advert is accepted and stores zeros and an empty
// router_info, which counts as a change if other values were there.
aud_error_t db_browse_network_add_media_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                           const db_browse_address* address, uint16_t port, const dante_advert_arcp* advert,
                                                           int* changed)
{
    return browse_network_impl::add_device (tree, network, name, DB_BROWSE_TYPE_MEDIA_DEVICE, changed, [&] (db_browse_device* device)
    {
        db_browse_routing_part& part = device->routing;
        // Every store is merged with |= so that all of them run; with a short-circuiting || the
        // first difference would leave the later fields old.
        bool any = browse_network_impl::set_fqdn (device, fqdn);
        any |= browse_network_impl::update_address (device, address);
        any |= browse_network_impl::store (part.port, port);
        any |= browse_network_impl::store (part.arcp_vers, advert != nullptr ? advert->arcp_vers : dante_version {});
        any |= browse_network_impl::store (part.arcp_min, advert != nullptr ? advert->arcp_min : dante_version {});
        any |= browse_network_impl::store (part.router_vers, advert != nullptr ? advert->router_vers : dante_version {});
        any |= browse_network_impl::store_text (part.router_info, sizeof (part.router_info), advert != nullptr ? advert->router_info : "");
        // The manufacturer and the model count only when the advert's flags mark them as present;
        // otherwise zeros are stored, which also removes an id from an earlier advert.
        any |= browse_network_impl::store (part.manufacturer, advert != nullptr && (advert->flags & DANTE_ADVERT_ARCP_MF) != 0 ? advert->manufacturer : dante_id64 {});
        any |= browse_network_impl::store (part.model, advert != nullptr && (advert->flags & DANTE_ADVERT_ARCP_MODEL) != 0 ? advert->model : dante_id64 {});
        return any;
    });
}

aud_error_t db_browse_network_add_conmon_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                            const db_browse_address* address, uint16_t port, const dante_advert_cmcp* advert,
                                                            int* changed)
{
    // The other kinds replace missing data with zeros, but here the advert is read without further
    // checks, so null is refused before a device could be created.
    if (advert == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return browse_network_impl::add_device (tree, network, name, DB_BROWSE_TYPE_CONMON_DEVICE, changed, [&] (db_browse_device* device)
    {
        db_browse_conmon_part& part = device->conmon;
        bool any = browse_network_impl::set_fqdn (device, fqdn);
        any |= browse_network_impl::update_address (device, address);
        any |= browse_network_impl::store (part.port, port);
        any |= browse_network_impl::store (part.instance_id, advert->instance_id);
        any |= browse_network_impl::store (part.vendor_id, advert->vendor_id);
        // The comparison has to come before the copy; afterwards the two would be equal and a
        // change would go unnoticed.
        any |= std::memcmp (part.vba, advert->vba, 4) != 0;
        std::memcpy (part.vba, advert->vba, 4);
        any |= browse_network_impl::store (part.manufacturer, advert->manufacturer);
        any |= browse_network_impl::store (part.model, advert->model);
        any |= browse_network_impl::store (part.channels, advert->channels);
        return any;
    });
}

// The instance id and both versions are optional: null stores zeros, so leaving one out on a later
// call erases the earlier value and reports a modification.
aud_error_t db_browse_network_add_via_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                         const db_browse_address* address, uint16_t port, const dante_instance_id* instance_id,
                                                         const dante_version* min_version, const dante_version* current_version, int* changed)
{
    return browse_network_impl::add_device (tree, network, name, DB_BROWSE_TYPE_VIA_DEVICE, changed, [&] (db_browse_device* device)
    {
        db_browse_via_part& part = device->via;
        bool any = browse_network_impl::set_fqdn (device, fqdn);
        any |= browse_network_impl::update_address (device, address);
        any |= browse_network_impl::store (part.port, port);
        any |= browse_network_impl::store (part.instance_id, instance_id != nullptr ? *instance_id : dante_instance_id {});
        any |= browse_network_impl::store (part.min_version, min_version != nullptr ? *min_version : dante_version {});
        any |= browse_network_impl::store (part.current_version, current_version != nullptr ? *current_version : dante_version {});
        return any;
    });
}

// Takes no address, so the device keeps the one another kind may have stored. A change of value
// alone is enough for a MODIFIED event.
aud_error_t db_browse_network_add_safe_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                               const dante_instance_id* instance_id, int* changed, uint16_t value)
{
    return browse_network_impl::add_device (tree, network, name, DB_BROWSE_TYPE_SAFE_MODE_DEVICE, changed, [&] (db_browse_device* device)
    {
        bool any = browse_network_impl::set_fqdn (device, fqdn);
        any |= browse_network_impl::store (device->safe_mode.instance_id, instance_id != nullptr ? *instance_id : dante_instance_id {});
        any |= browse_network_impl::store (device->safe_mode.value, value);
        return any;
    });
}

// Works like the safe mode addition but has its own bit and its own part, so a device can carry
// both kinds at once without one overwriting the other.
aud_error_t db_browse_network_add_upgrade_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, const char* fqdn,
                                                                  const dante_instance_id* instance_id, int* changed, uint16_t value)
{
    return browse_network_impl::add_device (tree, network, name, DB_BROWSE_TYPE_UPGRADE_MODE_DEVICE, changed, [&] (db_browse_device* device)
    {
        bool any = browse_network_impl::set_fqdn (device, fqdn);
        any |= browse_network_impl::store (device->upgrade_mode.instance_id, instance_id != nullptr ? *instance_id : dante_instance_id {});
        any |= browse_network_impl::store (device->upgrade_mode.value, value);
        return any;
    });
}

// The removals by kind share remove_kind, so they set the changed flag but do not reset it:
// callers must clear it first if they want the result of one call.
aud_error_t db_browse_network_remove_media_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed)
{
    return browse_network_impl::remove_kind (tree, network, name, DB_BROWSE_TYPE_MEDIA_DEVICE, changed);
}

aud_error_t db_browse_network_remove_conmon_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed)
{
    return browse_network_impl::remove_kind (tree, network, name, DB_BROWSE_TYPE_CONMON_DEVICE, changed);
}

aud_error_t db_browse_network_remove_via_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed)
{
    return browse_network_impl::remove_kind (tree, network, name, DB_BROWSE_TYPE_VIA_DEVICE, changed);
}

aud_error_t db_browse_network_remove_safe_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed)
{
    return browse_network_impl::remove_kind (tree, network, name, DB_BROWSE_TYPE_SAFE_MODE_DEVICE, changed);
}

aud_error_t db_browse_network_remove_upgrade_mode_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed)
{
    return browse_network_impl::remove_kind (tree, network, name, DB_BROWSE_TYPE_UPGRADE_MODE_DEVICE, changed);
}

// Withdraws every device kind on one network with a single event instead of one per kind. Kinds
// seen on another network remain, and so do the channels.
aud_error_t db_browse_network_remove_device_on_network (db_browse_network* tree, unsigned network, const char* name, int* changed)
{
    if (tree == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const int32_t index = browse_network_impl::find_device_index (tree, name);

    if (index < 0)
        return DB_ERR_NO_SUCH_DEVICE;

    db_browse_device* device = tree->devices[index];
    // The media channel kind is not listed because its bit is held by the channels and labels
    // themselves, not by the device.
    static const uint32_t kinds[] = { DB_BROWSE_TYPE_MEDIA_DEVICE, DB_BROWSE_TYPE_CONMON_DEVICE, DB_BROWSE_TYPE_SAFE_MODE_DEVICE,
                                      DB_BROWSE_TYPE_UPGRADE_MODE_DEVICE, DB_BROWSE_TYPE_VIA_DEVICE };
    bool cleared = false;

    for (uint32_t kind : kinds)
        if (browse_network_impl::has_bit (tree, &device->types, network, kind))
            cleared |= browse_network_impl::withdraw_kind (tree, device, network, kind);

    device->changed_aspect = device->types.browse_types;

    if (cleared)
        browse_network_impl::set_changed (changed);

    // The same rule as for a single kind: any remaining kind or channel keeps the device in the
    // tree, even with browse_types 0.
    if (device->types.browse_types != 0 || device->num_channels != 0)
    {
        browse_network_impl::fire (tree, DB_NODE_TYPE_DEVICE, device, DB_NODE_CHANGE_MODIFIED);
        device->changed_aspect = 0;
    }
    else
    {
        browse_network_impl::delete_device (tree, device);
    }

    return AUD_SUCCESS;
}

// Adds a channel by id, creating its device when needed. The name is taken when the channel is
// first seen on a network, so a known channel can get its name here after a label created it
// without one.
aud_error_t db_browse_network_add_media_channel_on_network (db_browse_network* tree, unsigned network, const char* device_name, const char* channel_name,
                                                            uint16_t channel_id, const dante_formats* formats, int* changed)
{
    if (tree == nullptr || device_name == nullptr || channel_name == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    db_browse_channel* channel = nullptr;
    bool created = false;
    const aud_error_t result = browse_network_impl::get_channel (tree, device_name, channel_id, formats, changed, &channel, &created);

    if (result != AUD_SUCCESS)
        return result;

    // Already known on this network: the call succeeds without an event, and the stored name stays
    // even if channel_name is different.
    if (! browse_network_impl::set_bit (tree, &channel->types, network, DB_BROWSE_TYPE_MEDIA_CHANNEL))
        return AUD_SUCCESS;

    // Longer names are cut to DANTE_NAME_LENGTH - 1 characters, and the last byte is set because
    // strncpy may leave the text unterminated.
    std::strncpy (channel->name, channel_name, DANTE_NAME_LENGTH - 1);
    channel->name[DANTE_NAME_LENGTH - 1] = 0;
    browse_network_impl::set_changed (changed);
    // A channel that a label brought in earlier is reported as MODIFIED here, since its ADDED
    // event has already been sent.
    browse_network_impl::fire (tree, DB_NODE_TYPE_CHANNEL, channel, created ? DB_NODE_CHANGE_ADDED : DB_NODE_CHANGE_MODIFIED);
    return AUD_SUCCESS;
}

// Attaches a label to the channel with the id, creating channel and device as needed. A channel
// made this way has no name and no kind bit until its own advert arrives, and is held in the tree
// by its labels.
aud_error_t db_browse_network_add_media_label_on_network (db_browse_network* tree, unsigned network, const char* device_name, const char* label_name,
                                                          uint16_t channel_id, const dante_formats* formats, int* changed)
{
    if (tree == nullptr || device_name == nullptr || label_name == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    db_browse_channel* channel = nullptr;
    bool channel_created = false;
    aud_error_t result = browse_network_impl::get_channel (tree, device_name, channel_id, formats, changed, &channel, &channel_created);

    if (result != AUD_SUCCESS)
        return result;

    // Reported before the label, so a listener knows the parent first. If the label then fails,
    // the cleanup below sends the matching REMOVED event.
    if (channel_created)
    {
        browse_network_impl::set_changed (changed);
        browse_network_impl::fire (tree, DB_NODE_TYPE_CHANNEL, channel, DB_NODE_CHANGE_ADDED);
    }

    db_browse_label* label = nullptr;
    bool created = false;
    // Labels are kept in strcmp order. Adding "Mid" to "Left" and "Right" stops at "Right" and
    // leaves position 1; a name above all others stays at the end.
    uint32_t position = channel->num_labels;

    for (uint32_t i = 0; i < channel->num_labels; ++i)
    {
        const int order = std::strcmp (channel->labels[i]->name, label_name);

        if (order == 0)
        {
            label = channel->labels[i];
            break;
        }

        if (order > 0)
        {
            position = i;
            break;
        }
    }

    if (label == nullptr)
    {
        // A label name that is too long is refused, not cut. The three conditions run in order, so
        // memory is allocated only for a valid name with room in the array.
        if (std::strlen (label_name) >= DANTE_NAME_LENGTH)
            result = AUD_ERR_INVALIDPARAMETER;
        else if (! browse_network_impl::make_room (channel->labels, channel->num_labels, channel->label_capacity, browse_network_impl::kInitialLabels))
            result = AUD_ERR_NOMEMORY;
        else if ((label = static_cast<db_browse_label*> (std::calloc (1, sizeof (db_browse_label)))) == nullptr)
            result = AUD_ERR_NOMEMORY;

        if (result != AUD_SUCCESS)
        {
            // Fetched first because delete_channel may free the channel, and the device is still
            // needed for the check after it.
            db_browse_device* device = channel->device;

            // Removes just a channel with neither a kind nor a label, such as one created by this
            // call; a channel that was in use before stays.
            if (channel->types.browse_types == 0 && channel->num_labels == 0)
            {
                browse_network_impl::delete_channel (tree, channel);
                browse_network_impl::set_changed (changed);
            }

            browse_network_impl::delete_device_if_empty (tree, device);
            return result;
        }

        label->channel = channel;
        std::strcpy (label->name, label_name);
        browse_network_impl::insert_at (channel->labels, channel->num_labels, position, label);
        created = true;
    }

    // A known label on a new network gets here with created false and is reported as MODIFIED; on
    // a network where it is already set, nothing is reported.
    if (! browse_network_impl::set_bit (tree, &label->types, network, DB_BROWSE_TYPE_MEDIA_CHANNEL))
        return AUD_SUCCESS;

    browse_network_impl::set_changed (changed);
    browse_network_impl::fire (tree, DB_NODE_TYPE_LABEL, label, created ? DB_NODE_CHANGE_ADDED : DB_NODE_CHANGE_MODIFIED);
    return AUD_SUCCESS;
}

// Takes a name that may belong to a channel or to a label. Channels are visited in id order, each
// one's own name before its labels, and the first match ends the search. A null device name gives
// DB_ERR_NO_SUCH_DEVICE.
aud_error_t db_browse_network_remove_media_channel_or_label_on_network (db_browse_network* tree, unsigned network, const char* device_name,
                                                                       const char* name, int* changed)
{
    if (tree == nullptr || name == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const int32_t index = browse_network_impl::find_device_index (tree, device_name);

    if (index < 0)
        return DB_ERR_NO_SUCH_DEVICE;

    db_browse_device* device = tree->devices[index];

    if (device->num_channels == 0)
        return DB_ERR_NO_SUCH_CHANNEL;

    for (uint32_t c = 0; c < device->num_channels; ++c)
    {
        db_browse_channel* channel = device->channels[c];

        if (std::strcmp (channel->name, name) == 0)
        {
            browse_network_impl::clear_bit (tree, &channel->types, network, DB_BROWSE_TYPE_MEDIA_CHANNEL);
            browse_network_impl::set_changed (changed);

            // Labels keep a channel alive after its own advert has gone, just as channels do for a
            // device.
            if (channel->types.browse_types != 0 || channel->num_labels != 0)
            {
                browse_network_impl::fire (tree, DB_NODE_TYPE_CHANNEL, channel, DB_NODE_CHANGE_MODIFIED);
            }
            else
            {
                browse_network_impl::delete_channel (tree, channel);
                // Comes after the channel is deleted, since the device counts as empty only once
                // num_channels has dropped.
                browse_network_impl::delete_device_if_empty (tree, device);
            }

            return AUD_SUCCESS;
        }

        for (uint32_t l = 0; l < channel->num_labels; ++l)
        {
            db_browse_label* label = channel->labels[l];

            if (std::strcmp (label->name, name) != 0)
                continue;

            browse_network_impl::clear_bit (tree, &label->types, network, DB_BROWSE_TYPE_MEDIA_CHANNEL);
            browse_network_impl::set_changed (changed);

            // The label is still seen on another network, so it stays, and this path sets the
            // changed flag without firing an event.
            if (label->types.browse_types != 0)
                return AUD_SUCCESS;

            // Removed from the array first, then reported, then freed: the listener can still read
            // the label, but no longer finds it in the channel.
            browse_network_impl::remove_at (channel->labels, channel->num_labels, l);
            browse_network_impl::fire (tree, DB_NODE_TYPE_LABEL, label, DB_NODE_CHANGE_REMOVED);
            browse_network_impl::free_label (label);

            // A channel that existed only for its labels goes with the last of them, and the
            // device after it if nothing else is left.
            if (channel->types.browse_types == 0 && channel->num_labels == 0)
            {
                browse_network_impl::delete_channel (tree, channel);
                browse_network_impl::delete_device_if_empty (tree, device);
            }

            return AUD_SUCCESS;
        }
    }

    return DB_ERR_NO_SUCH_CHANNEL;
}

// Adds a descriptor or replaces an older one from the same origin; the network number is not used.
// On success the tree takes over the buffer, even when it discards it as stale. On an error the
// buffer still belongs to the caller.
aud_error_t db_browse_network_add_sdp_on_network (db_browse_network* tree, unsigned, uint32_t key, const char* name, sdp_parsed_buffer* buffer,
                                                  int* changed)
{
    if (tree == nullptr || name == nullptr || buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const sdp_descriptor* incoming = sdp_parsed_buffer__get (buffer);
    // Two searches with different meanings: same is the entry with this key and name, found the
    // entry with this origin. They may be one entry, two entries or neither.
    const int32_t same = browse_network_impl::find_sdp (tree, key, name);
    int32_t found = -1;

    for (uint32_t i = 0; i < tree->num_sdps; ++i)
    {
        const sdp_descriptor* existing = sdp_parsed_buffer__get (tree->sdps[i]->buffer);

        // Origin id and the four address bytes identify the origin; the version is left out
        // because it decides below which of the two is newer.
        if (existing->origin_id == incoming->origin_id && std::memcmp (existing->origin_address, incoming->origin_address, 4) == 0)
        {
            found = (int32_t) i;
            break;
        }
    }

    bool stale = false;

    if (found >= 0)
    {
        const db_browse_sdp_descriptor* current = tree->sdps[found];
        const sdp_descriptor* existing = sdp_parsed_buffer__get (current->buffer);
        // The higher version wins, and on a tie the higher key. With version 5 and key 2 stored,
        // version 5 with key 3 replaces it, while version 5 with key 2 or 1 and version 4 with any
        // key are stale.
        stale = existing->origin_version > incoming->origin_version || (existing->origin_version == incoming->origin_version && current->key >= key);
    }

    // Everything that can fail comes before the tree changes.
    db_browse_sdp_descriptor* sdp = nullptr;

    if (! stale)
    {
        sdp = browse_network_impl::new_sdp (key, name, buffer);

        if (sdp == nullptr || ! browse_network_impl::make_room (tree->sdps, tree->num_sdps, tree->sdp_capacity, browse_network_impl::kInitialSdps))
        {
            if (sdp != nullptr)
            {
                // Detaches the caller's buffer before the descriptor is freed; otherwise free_sdp
                // would delete a buffer that the caller still owns after the error.
                sdp->buffer = nullptr;
                browse_network_impl::free_sdp (sdp);
            }

            return AUD_ERR_NOMEMORY;
        }
    }

    bool removed = false;

    // This key and name now stand for another origin, so the old entry goes, even if the incoming
    // descriptor turns out to be stale.
    if (same >= 0 && (found < 0 || same != found))
    {
        db_browse_sdp_descriptor* old = tree->sdps[same];
        browse_network_impl::remove_at (tree->sdps, tree->num_sdps, (uint32_t) same);
        browse_network_impl::fire (tree, DB_NODE_TYPE_SDP_DESCRIPTOR, old, DB_NODE_CHANGE_REMOVED);
        browse_network_impl::free_sdp (old);
        removed = true;

        // The removal moved later entries down by one: with same 1 and found 3, the origin's entry
        // is now at 2.
        if (found > same)
            --found;
    }

    if (stale)
    {
        // The tree already holds an equal or newer version, so the buffer it was given is dropped
        // here. The changed flag is set only if an entry was removed above.
        sdp_parsed_buffer__delete (buffer);

        if (removed)
            browse_network_impl::set_changed (changed);

        return AUD_SUCCESS;
    }

    if (found < 0)
    {
        // Room is certain: make_room succeeded above, and since then the list can only have become
        // shorter.
        browse_network_impl::add_sdp_entry_at_end (tree, sdp);
        browse_network_impl::fire (tree, DB_NODE_TYPE_SDP_DESCRIPTOR, sdp, DB_NODE_CHANGE_ADDED);
    }
    else
    {
        db_browse_sdp_descriptor* old = tree->sdps[found];
        // Replaced in its place, so the other entries keep their indexes and the count stays the
        // same.
        tree->sdps[found] = sdp;
        // Compared before the old descriptor is freed, as that deletes its buffer. Without a
        // difference no event is fired, but the changed flag is still set because the stored
        // record is a new one.
        const bool differs = sdp_parsed_buffer__compare (old->buffer, sdp->buffer) != 0;
        browse_network_impl::free_sdp (old);

        if (differs)
            browse_network_impl::fire (tree, DB_NODE_TYPE_SDP_DESCRIPTOR, sdp, DB_NODE_CHANGE_MODIFIED);
    }

    browse_network_impl::set_changed (changed);
    return AUD_SUCCESS;
}

// Removes the entry with exactly this key and name. Unlike the other removals it requires the
// changed flag and resets it to 0 at the start, so a descriptor that is not found leaves it at 0.
aud_error_t db_browse_network_remove_sdp_on_network (db_browse_network* tree, unsigned, uint32_t key, const char* name, int* changed)
{
    if (tree == nullptr || name == nullptr || changed == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *changed = 0;
    const int32_t index = tree->num_sdps != 0 ? browse_network_impl::find_sdp (tree, key, name) : -1;

    if (index < 0)
        return DB_ERR_NO_SUCH_SDP;

    db_browse_sdp_descriptor* sdp = tree->sdps[index];
    browse_network_impl::remove_at (tree->sdps, tree->num_sdps, (uint32_t) index);
    // The descriptor is out of the list but its name and buffer are still valid during the
    // callback; they are freed right after it.
    browse_network_impl::fire (tree, DB_NODE_TYPE_SDP_DESCRIPTOR, sdp, DB_NODE_CHANGE_REMOVED);
    browse_network_impl::free_sdp (sdp);
    *changed = 1;
    return AUD_SUCCESS;
}

// Matches the name with its case and returns null for a null tree, a null name or no match. The
// device still belongs to the tree, so the pointer ends with the device's removal.
db_browse_device* db_browse_network_find_device (const db_browse_network* tree, const char* name)
{
    const int32_t index = tree != nullptr ? browse_network_impl::find_device_index (tree, name) : -1;
    return index >= 0 ? tree->devices[index] : nullptr;
}

// The null check sits in the loop condition, so a null device simply yields null. An id matches at
// most one channel, because get_channel reuses an existing one.
db_browse_channel* db_browse_device_channel_with_id (const db_browse_device* device, uint16_t id)
{
    for (uint32_t i = 0; device != nullptr && i < device->num_channels; ++i)
        if (device->channels[i]->id == id)
            return device->channels[i];

    return nullptr;
}

// Matches case included, like the order the labels are kept in. A null channel or name ends the
// loop before its first step and yields null.
db_browse_label* db_browse_channel_label_with_name (const db_browse_channel* channel, const char* name)
{
    for (uint32_t i = 0; channel != nullptr && name != nullptr && i < channel->num_labels; ++i)
        if (std::strcmp (channel->labels[i]->name, name) == 0)
            return channel->labels[i];

    return nullptr;
}
