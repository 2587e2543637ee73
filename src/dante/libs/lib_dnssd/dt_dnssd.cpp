#include "dante/libs/lib_dnssd/dt_dnssd.h"
#include "dante/libs/lib_dante/dt_log.h"

#include <cstdlib>
#include <cstring>

namespace dt_dnssd_impl
{
    void free_blocks (dt_dnssd_postprocess_block* block)
    {
        while (block != nullptr)
        {
            dt_dnssd_postprocess_block* next = block->next;
            std::free (block);
            block = next;
        }
    }

    void disarm_in (dt_dnssd_postprocess_block* block, const dt_dnssd_service* service)
    {
        for (; block != nullptr; block = block->next)
        {
            for (uint32_t i = 0; i < block->count; ++i)
            {
                dt_dnssd_postprocess_entry& entry = block->entries[i];

                if (entry.service != service)
                    continue;

                dt_log (DT_LOG_DEBUG, "%s: %p at index %u, context %p", "clear_nodes_for_service", (const void*) service, (unsigned) i, entry.context);
                entry = {};
            }
        }
    }

    void remove_socket (aud_event_loop* loop, int socket, const void* owner, const char* function)
    {
        const aud_error_t result = aud_event_loop_socket_update (loop, socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0);

        if (result != AUD_SUCCESS)
            dt_log (DT_LOG_ERROR, "%s(%p): Failed to delete event for socket %d: %s (%d)", function, owner, socket, aud_error_get_description (result),
                    (int) result);
    }
}

dt_sd_error dt_dns_sd_process_result (int, dt_sd_ref* ref)
{
    return dt_sd_process_result (ref);
}

aud_error_t dt_dnssd_init (dt_dnssd* handle, aud_event_loop* loop, aud_socket_event_fn on_ready, void* context)
{
    if (handle == nullptr || loop == nullptr || on_ready == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    std::memset (handle, 0, sizeof (*handle));
    handle->loop = loop;

    if (dt_sd_create_connection (loop, &handle->connection) != DT_SD_NO_ERROR)
        return AUD_ERR_DNSSDFAIL;

    const aud_error_t result = aud_event_loop_socket_update (loop, dt_sd_ref_sock_fd (handle->connection), AUD_SOCKET_KIND_READ, on_ready, context, 0);

    if (result != AUD_SUCCESS)
    {
        dt_sd_ref_deallocate (handle->connection);
        handle->connection = nullptr;
        return result;
    }

    handle->flags |= DT_DNSSD_FLAG_SHARED_PROCESSING;
    return AUD_SUCCESS;
}

aud_error_t dt_dnssd_postprocess_add (dt_dnssd_postprocess_list* list, dt_dnssd_postprocess_fn callback, void* context, dt_dnssd_service* service)
{
    if (list == nullptr || callback == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dt_dnssd_postprocess_block* block = list->pending;

    while (block != nullptr && block->next != nullptr)
        block = block->next;

    if (block == nullptr || block->count == DT_DNSSD_POSTPROCESS_BLOCK_ENTRIES)
    {
        auto* added = static_cast<dt_dnssd_postprocess_block*> (std::calloc (1, sizeof (dt_dnssd_postprocess_block)));

        if (added == nullptr)
            return AUD_ERR_NOMEMORY;

        (block == nullptr ? list->pending : block->next) = added;
        block = added;
    }

    block->entries[block->count++] = { callback, context, service };
    return AUD_SUCCESS;
}

void dt_dnssd_postprocess (dt_dnssd_postprocess_list* list)
{
    if (list == nullptr || list->running != nullptr)
        return;

    list->running = list->pending;
    list->pending = nullptr;

    while (list->running != nullptr)
    {
        dt_dnssd_postprocess_block* block = list->running;

        for (uint32_t i = 0; i < block->count; ++i)
        {
            dt_dnssd_postprocess_entry& entry = block->entries[i];

            if (entry.callback == nullptr)
                continue;

            const dt_dnssd_postprocess_fn callback = entry.callback;
            void* context = entry.context;
            entry = {};
            callback (&context);
        }

        list->running = block->next;
        std::free (block);
    }
}

int dt_dnssd_postprocess_remove_service (dt_dnssd_postprocess_list* list, dt_dnssd_service* service)
{
    if (list == nullptr || service == nullptr || (list->pending == nullptr && list->running == nullptr))
        return -246;

    dt_dnssd_impl::disarm_in (list->pending, service);
    dt_dnssd_impl::disarm_in (list->running, service);
    return 0;
}

aud_error_t dt_dnssd_remove_handler (dt_dnssd_service* service)
{
    if (service == nullptr || service->handle == nullptr || service->handle->loop == nullptr)
        return AUD_ERR_INVALIDSTATE;

    if (service->shares_connection)
        return AUD_SUCCESS;

    const int socket = dt_sd_ref_sock_fd (service->ref);
    const aud_error_t result = socket >= 0 ? aud_event_loop_socket_update (service->handle->loop, socket, AUD_SOCKET_KIND_READ, nullptr, nullptr, 0)
                                           : AUD_SUCCESS;

    if (result != AUD_SUCCESS)
        dt_log (DT_LOG_ERROR, "%s(%p): Failed to delete event for socket %d: %s (%d)", "dt_dnssd_remove_handler", (const void*) service, socket,
                aud_error_get_description (result), (int) result);

    return result;
}

aud_error_t dt_dnssd_release_service (dt_dnssd_service* service)
{
    if (service == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (service->shares_connection && service->handle != nullptr)
        dt_dnssd_postprocess_remove_service (&service->handle->postprocess, service);
    else
        service->callback = nullptr, service->context = nullptr;

    const aud_error_t result = dt_dnssd_remove_handler (service);

    if (service->handle != nullptr && service->ref != nullptr)
        dt_sd_ref_deallocate (service->ref);

    std::memset (service, 0, sizeof (*service));
    return result;
}

aud_error_t dt_dnssd_stop_processing (dt_dnssd* handle)
{
    if (handle == nullptr)
    {
        dt_log (DT_LOG_WARNING, "%s: null handle", "dt_dnssd_stop_processing");
        return AUD_ERR_INVALIDPARAMETER;
    }

    if ((handle->flags & DT_DNSSD_FLAG_SHARED_PROCESSING) == 0)
        return AUD_SUCCESS;

    if (handle->connection == nullptr)
    {
        dt_log (DT_LOG_WARNING, "%s: null SD ref for handle 0x%p", "dt_dnssd_stop_processing", (const void*) handle);
        return AUD_SUCCESS;
    }

    dt_dnssd_impl::remove_socket (handle->loop, dt_sd_ref_sock_fd (handle->connection), handle, "dt_dnssd_stop_processing");
    dt_dnssd_postprocess (&handle->postprocess);
    dt_sd_ref_deallocate (handle->connection);
    handle->connection = nullptr;
    handle->flags &= ~DT_DNSSD_FLAG_SHARED_PROCESSING;
    return AUD_SUCCESS;
}

void dt_dnssd_release (dt_dnssd* handle)
{
    if (handle == nullptr)
        return;

    dt_dnssd_stop_processing (handle);
    dt_dnssd_impl::free_blocks (handle->postprocess.pending);
    handle->postprocess.pending = nullptr;
    std::free (handle);
}

void dt_dnssd_rdata_list_clear (dt_dnssd_rdata_list* list)
{
    if (list == nullptr)
        return;

    for (uint32_t i = 0; i < list->count; ++i)
        std::free (list->blocks[i]);

    std::free (list->blocks);
    list->count = 0;
    list->blocks = nullptr;
}

void dt_dnssd_query_delete (dt_dnssd_query* query)
{
    if (query == nullptr)
        return;

    if ((query->flags & DT_DNSSD_QUERY_IN_CALLBACK) != 0)
    {
        query->flags |= DT_DNSSD_QUERY_DELETE_PENDING;
        query->callback = nullptr;
        query->context = nullptr;
        return;
    }

    for (int i = 0; i < 2; ++i)
    {
        if (query->services[i].ref != nullptr || query->services[i].handle != nullptr)
            dt_dnssd_release_service (&query->services[i]);

        dt_dnssd_rdata_list_clear (&query->rdata[i]);
    }

    std::free (query->name);
    std::free (query);
}
