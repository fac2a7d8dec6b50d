// SPDX-License-Identifier: GPL-3.0-or-later
/* Starts and tears down souphttpsrc pipelines in quick succession, as a burst
 * of play/stop requests does, with nothing but GStreamer and GLib. On
 * GStreamer 1.22 with libsoup 3.2 a pipeline set to NULL a few milliseconds
 * after it started sometimes takes the process down inside libsoup's session
 * thread (SIGSEGV). Run it by hand (see README.md); it is not a test, since
 * crashing is what it is for.
 *
 *   soup-churn [--share-session] [--after-data | --after-head] URL [ROUNDS [MAX_DELAY_MS [MIN_DELAY_MS]]]
 *
 * --share-session hands every source the first source's HTTP session (the
 * "gst.soup.session" context) instead of letting each make its own;
 * --after-data tears a pipeline down only once its first buffer arrived;
 * --after-head waits for the reply's head (souphttpsrc's "http-headers"
 * message) and then the random delay.
 */
#include <gst/gst.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static GstContext* shared_session = NULL;

static GstBusSyncReply share_session(GstBus* bus, GstMessage* message, gpointer data)
{
    (void)bus;
    (void)data;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_HAVE_CONTEXT && !shared_session) {
        GstContext* context = NULL;
        gst_message_parse_have_context(message, &context);
        if (g_strcmp0(gst_context_get_context_type(context), "gst.soup.session") == 0)
            shared_session = gst_context_ref(context);
        gst_context_unref(context);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_NEED_CONTEXT && shared_session) {
        const gchar* type = NULL;
        if (gst_message_parse_context_type(message, &type) && g_strcmp0(type, "gst.soup.session") == 0)
            gst_element_set_context(GST_ELEMENT(GST_MESSAGE_SRC(message)), shared_session);
    }
    return GST_BUS_PASS;
}

static GstBusSyncReply note_head(GstBus* bus, GstMessage* message, gpointer data)
{
    (void)bus;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && gst_message_has_name(message, "http-headers"))
        g_atomic_int_set(static_cast<gint*>(data), 1);
    return GST_BUS_PASS;
}

static void got_buffer(GstElement* sink, GstBuffer* buffer, GstPad* pad, gpointer data)
{
    (void)sink;
    (void)buffer;
    (void)pad;
    g_atomic_int_set(static_cast<gint*>(data), 1);
}

static void run_loop_for(GMainContext* context, gint64 microseconds)
{
    const gint64 end = g_get_monotonic_time() + microseconds;
    do {
        g_main_context_iteration(context, FALSE);
        g_usleep(200);
    } while (g_get_monotonic_time() < end);
}

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    gboolean share = FALSE, afterData = FALSE, afterHead = FALSE;
    while (argc > 1 && strncmp(argv[1], "--", 2) == 0) {
        if (strcmp(argv[1], "--share-session") == 0)
            share = TRUE;
        else if (strcmp(argv[1], "--after-data") == 0)
            afterData = TRUE;
        else if (strcmp(argv[1], "--after-head") == 0)
            afterHead = TRUE;
        else
            break;
        ++argv;
        --argc;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: %s [--share-session] [--after-data | --after-head] URL [ROUNDS [MAX_DELAY_MS [MIN_DELAY_MS]]]\n", argv[0]);
        return 2;
    }
    const char* url = argv[1];
    const int rounds = argc > 2 ? atoi(argv[2]) : 5000;
    const int maxDelayMs = argc > 3 ? atoi(argv[3]) : 20;
    const int minDelayMs = argc > 4 ? atoi(argv[4]) : 0;
    GMainContext* context = g_main_context_default();
    GRand* rand = g_rand_new_with_seed(1);

    for (int i = 0; i < rounds; ++i) {
        GstElement* pipeline = gst_pipeline_new(NULL);
        GstElement* source = gst_element_factory_make("souphttpsrc", NULL);
        GstElement* sink = gst_element_factory_make("fakesink", NULL);
        if (!source || !sink) {
            fprintf(stderr, "souphttpsrc or fakesink missing\n");
            return 2;
        }
        g_object_set(source, "location", url, "iradio-mode", TRUE, "retries", 0, NULL);
        gint gotData = 0, gotHead = 0;
        if (afterData) {
            g_object_set(sink, "signal-handoffs", TRUE, NULL);
            g_signal_connect(sink, "handoff", G_CALLBACK(got_buffer), &gotData);
        }
        if (afterHead) {
            GstBus* bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, note_head, &gotHead, NULL);
            gst_object_unref(bus);
        }
        if (share) {
            GstBus* bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, share_session, NULL, NULL);
            gst_object_unref(bus);
        }
        gst_bin_add_many(GST_BIN(pipeline), source, sink, NULL);
        gst_element_link(source, sink);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        while (afterHead && !g_atomic_int_get(&gotHead))
            run_loop_for(context, 200);
        run_loop_for(context, 1000 * g_rand_int_range(rand, minDelayMs, maxDelayMs + 1));
        while (afterData && !g_atomic_int_get(&gotData))
            run_loop_for(context, 500);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        if ((i + 1) % 500 == 0)
            fprintf(stderr, "%d rounds survived\n", i + 1);
    }
    printf("survived %d rounds\n", rounds);
    g_rand_free(rand);
    return 0;
}
