/*
 * Runs the page in a GTK window with a WebKit view and ties both to the application until the
 * window is destroyed. A script message from the page becomes an Invocation delivered to the app;
 * its answer, like each event the app emits, goes back as a script that PageSink posts to the main
 * thread. The page's own files are served from the asset table through a custom URI scheme, and
 * navigations pass through decide_navigation. The signal handlers share one Session on the stack
 * of run_desktop_window. On destruction the raw GTK pointers are cleared, and answers that come
 * later find nothing to act on.
 */
#include "platform/shell/gtk/desktop_window.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/log/log.h"
#include "platform/shell/core/call_args.h"
#include "platform/shell/core/log_target.h"
#include "platform/shell/gtk/gtk_main_thread.h"
#include "platform/shell/gtk/navigation_policy.h"
#include "platform/shell/gtk/system_opener.h"

namespace zantel_lib::platform::shell {

namespace {

// The signal detail "script-message-received::zantel" in run_desktop_window must carry the same
// name, or messages never reach the handler.
constexpr const char* kMessageChannel = "zantel";  // window.webkit.messageHandlers.zantel
constexpr int kIconSize = 32;
constexpr std::string_view kIconAsset = "/zantel-Icon.png";

// Quotes a text so that it can stand as a literal inside a script. Bytes that are not valid UTF-8
// are replaced, where dump would throw by default.
std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- window "main" ----

class DesktopWindow final : public Window {
 public:
  // Takes no reference to the GTK window; detach must be called when it is destroyed, and the
  // actions then do nothing or return an error.
  DesktopWindow(GtkWindow* window, std::string label) : window_(window), label_(std::move(label)) {}

  std::string_view label() const override { return label_; }
  void minimize() override {
    if (window_ != nullptr) gtk_window_iconify(window_);
  }
  void toggle_maximize() override {
    if (window_ == nullptr) return;
    gtk_window_is_maximized(window_) ? gtk_window_unmaximize(window_) : gtk_window_maximize(window_);
  }
  void close() override {
    // Requests the close as the window manager's button would; window_ is cleared later, by the
    // destroy signal.
    if (window_ != nullptr) gtk_window_close(window_);
  }
  // The page asks on a mouse-down in its drag region; the drag starts from that press.
  void start_dragging() override {
    // GDK numbers buttons from 1, so 0 means that no press has been noted yet and there is nothing
    // to drag from.
    if (window_ == nullptr || press_.button == 0) return;
    // The window manager takes over the drag and needs the button, the root coordinates and the
    // time of the original press, which is why on_button_press records them.
    gtk_window_begin_move_drag(window_, static_cast<gint>(press_.button), static_cast<gint>(press_.x_root),
                               static_cast<gint>(press_.y_root), press_.time);
  }
  Result<void> set_decorations(bool decorated) override {
    if (window_ == nullptr) return fail("window main is closed");
    gtk_window_set_decorated(window_, decorated ? TRUE : FALSE);
    return {};
  }
  void choose_file(FileDialogRequest request, FileDialogDone done) override;
  Result<void> open_url(std::string_view url) override { return open_with_system_handler(url); }

  void note_press(const GdkEventButton& event) {
    // Copies the fields out, because the event belongs to GTK and is valid only during the signal.
    press_ = {event.button, event.x_root, event.y_root, event.time};
  }
  // Called from the destroy handler; the object itself may live on in the app, which shares it.
  void detach() { window_ = nullptr; }

 private:
  struct Press {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
  };
  GtkWindow* window_;  // nullptr once destroyed
  std::string label_;
  Press press_;
};

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back the heap copy made in choose_file, so it is freed when this handler ends.
  std::unique_ptr<FileDialogDone> done(static_cast<FileDialogDone*>(data));
  std::optional<std::filesystem::path> chosen;
  // Any other response, such as cancel or closing the dialog, leaves chosen empty, which the
  // receiver reads as cancelled.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)); file != nullptr) {
      // A file that has no local path, such as one on a remote location, gives null here and is
      // reported like a cancelled dialog.
      if (char* path = g_file_get_path(file); path != nullptr) {
        chosen = std::filesystem::path(path);
        g_free(path);
      }
      g_object_unref(file);
    }
  }
  // Drops the reference that choose_file got when it created the dialog. The chosen path was
  // copied before this, so the callback does not depend on the dialog.
  g_object_unref(dialog);
  (*done)(chosen);
}

void DesktopWindow::choose_file(FileDialogRequest request, FileDialogDone done) {
  if (window_ == nullptr) {
    // The callback runs even when no dialog can be shown, so the waiting call gets its error at
    // once.
    done(fail("window main is closed"));
    return;
  }
  const bool save = request.kind == FileDialogRequest::Kind::save;
  const std::string title = request.title.empty() ? (save ? "Save" : "Open") : request.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), window_, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const std::filesystem::path suggested(request.default_path);
    // "/home/u/a.json" sets the folder /home/u and the name a.json; a bare "a.json" sets only the
    // name and leaves the folder to the dialog. An empty default path sets neither.
    if (suggested.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, suggested.parent_path().c_str());
    }
    if (suggested.has_filename()) gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
  }
  for (const FileFilter& entry : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name.c_str());
    for (const std::string& extension : entry.extensions) {
      // The extension comes without its dot, so "json" becomes the pattern "*.json".
      gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  // The callback goes to the heap because the dialog outlives this function; on_dialog_response
  // takes ownership of it and of the dialog.
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), new FileDialogDone(std::move(done)));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// ---- the page: scripts into it, from any thread ----

class PageSink {
 public:
  PageSink(WebKitWebView* view, std::shared_ptr<MainThread> main_thread)
      : view_(view), main_thread_(std::move(main_thread)) {}

  void run_script(std::string script) {
    // WebKit may be used only on the main thread, so the script is posted even when the caller is
    // already there, which also keeps scripts in the order they were posted. The task holds a
    // plain pointer to this sink, so the sink must outlive it.
    main_thread_->post([this, script = std::move(script)] {
      // Tested when the task runs and not when it is posted, because the window may be destroyed
      // in between.
      if (view_ == nullptr) return;
      webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
    });
  }
  void answer(const std::string& id, const Answer& answer) {
    const bool ok = answer.kind == AnswerKind::resolved;
    // A result is already JSON and goes into the script as it is; an error is plain text and has
    // to be quoted first. The leading test makes the script do nothing on a page that has not set
    // up its bridge object.
    run_script(fmt::format("window.__zantelWindow&&window.__zantelWindow.answer({},{},{})", id, ok,
                           ok ? answer.text : json_string(answer.text)));
  }
  void event(std::string_view name, std::string_view payload_json) {
    // The payload must already be JSON text, since it is inserted without quoting; only the name
    // is quoted here.
    run_script(fmt::format("window.__zantelWindow&&window.__zantelWindow.event({},{})", json_string(name),
                           payload_json));
  }
  void detach() { view_ = nullptr; }  // main thread

 private:
  WebKitWebView* view_;  // nullptr once the window is gone; read on the main thread only
  std::shared_ptr<MainThread> main_thread_;
};

// Everything the signal handlers reach; lives on the stack of run_desktop_window, beyond the loop.
struct Session {
  // A plain reference, so the table must outlive the whole run.
  const AssetTable& assets;
  AppHandle app;
  std::shared_ptr<DesktopWindow> window;
  // Empty until the web view has been made, which happens before the page starts to load.
  std::shared_ptr<PageSink> page;
};

// ---- signal handlers ----

std::optional<std::string> property_text(JSCValue* object, const char* name, bool as_json) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  // With as_json, anything but undefined is turned into JSON text, null included. Without it only
  // a string counts, so a command given as a number is treated as missing.
  if (as_json ? !jsc_value_is_undefined(value) : jsc_value_is_string(value)) {
    if (char* raw = as_json ? jsc_value_to_json(value, 0) : jsc_value_to_string(value); raw != nullptr) {
      text = raw;
      // The text was copied into the string above, and the buffer from JavaScriptCore belongs to
      // this function.
      g_free(raw);
    }
  }
  g_object_unref(value);
  return text;
}

// A message {id, command, args} from the page's bridge.
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& session = *static_cast<Session*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  // The message value is borrowed from the result and is not released here, unlike the properties
  // read from it.
  if (!jsc_value_is_object(message)) {
    log::warn(kLogTarget, "a script message that is no call was dropped");
    return;
  }
  JSCValue* id_value = jsc_value_object_get_property(message, "id");
  const bool has_id = jsc_value_is_number(id_value);
  const double id_number = has_id ? jsc_value_to_double(id_value) : 0;
  g_object_unref(id_value);
  // Without an id no answer could be matched to a call, so the message is only logged. From here
  // on each failure is answered.
  if (!has_id) {
    log::warn(kLogTarget, "a script message without a call id was dropped");
    return;
  }
  // The id was checked to be a number and is written into the answering script without quotes.
  const std::string id = fmt::format("{}", id_number);
  auto command = property_text(message, "command", false);
  if (!command) {
    session.page->answer(id, {AnswerKind::rejected, "a call needs a command name"});
    return;
  }
  // Absent arguments become an empty text, which read_call_args accepts as blank.
  std::string args_text = property_text(message, "args", true).value_or("");
  auto args = read_call_args(*command, args_text);
  if (!args) {
    session.page->answer(id, {AnswerKind::rejected, args.error().message()});
    return;
  }
  // The reply shares ownership of the sink, so a command that finishes after the window is gone
  // still has something to call; the detached sink then skips the script. It may run on any
  // thread, because run_script only posts.
  session.app.deliver(Invocation(std::move(*command), std::move(*args), std::move(args_text),
                                 [page = session.page, id](Answer answer) { page->answer(id, answer); }));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  // A response decision is not a navigation decision, so the cast below would be wrong for it;
  // FALSE leaves it to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const NavigationRequest request{
      .url = uri != nullptr ? uri : "",
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .link_click =
          webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
      .primary_button = webkit_navigation_action_get_mouse_button(action) == 1,
      .ctrl = (modifiers & GDK_CONTROL_MASK) != 0,
      .shift = (modifiers & GDK_SHIFT_MASK) != 0,
      .meta = (modifiers & (GDK_META_MASK | GDK_SUPER_MASK)) != 0,
      .alt = (modifiers & GDK_MOD1_MASK) != 0,
  };
  switch (decide_navigation(request)) {
    case NavigationVerdict::load:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::open_externally:
      webkit_policy_decision_ignore(decision);
      // The view has already been told to ignore the navigation, so the page stays where it is
      // even when the system handler fails; that failure is only logged.
      if (auto opened = open_with_system_handler(request.url); !opened) {
        log::warn(kLogTarget, "{}", opened.error().full());
      }
      break;
    case NavigationVerdict::block:
      webkit_policy_decision_ignore(decision);
      log::debug(kLogTarget, "navigation to {} blocked", request.url);
      break;
  }
  // Each verdict has settled the decision, and TRUE keeps WebKit's default handler from deciding
  // again.
  return TRUE;
}

// Serves zantel://app/<path> from the asset table.
void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& session = *static_cast<Session*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedAsset> asset;
  // The URL is checked as a whole first, because the path alone does not tell which host was asked
  // for. A missing path is served as "/".
  if (uri != nullptr && is_app_url(uri)) asset = session.assets.serve(path != nullptr ? path : "/");
  if (!asset) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", uri != nullptr ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = asset->body.size();
  // g_bytes_new copies the body, so the response does not depend on how long the asset's own
  // storage lives while WebKit reads the stream.
  GBytes* bytes = g_bytes_new(asset->body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  const std::string mime(asset->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request, the response and the stream hold the references they need, so the local ones are
  // released here.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Zoom stays at 100 %: whatever the shortcut or gesture, the level goes back.
void on_zoom_changed(GObject* view, GParamSpec*, gpointer) {
  // Setting the level fires this same signal again; the second time the level is 1.0 and the
  // recursion ends.
  if (webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view)) != 1.0) {
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view), 1.0);
  }
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  // Recorded on each press, so that a later "window.start_dragging" call from the page has a
  // current one to start from.
  static_cast<Session*>(data)->window->note_press(*event);
  return FALSE;  // the page gets the click as well
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& session = *static_cast<Session*>(data);
  // Both holders are cleared before the loop is told to quit, so a task that still runs on this
  // thread finds null pointers and not a destroyed widget.
  session.window->detach();
  session.page->detach();
  gtk_main_quit();
}

// ---- building the window ----

void set_default_icon(GtkWindow* window, const AssetTable& assets) {
  const auto png = assets.read(kIconAsset);
  // A table without the icon, as when the front end was not built, is no error; the window keeps
  // the default icon.
  if (!png) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // The loader must be closed before its image is taken, since closing tells it that the data is
  // complete and reports a truncated file.
  const bool loaded =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr);
  // This pixbuf belongs to the loader, so the loader is released only after the scaled copy has
  // been made.
  if (GdkPixbuf* full = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr; full != nullptr) {
    GdkPixbuf* icon = gdk_pixbuf_scale_simple(full, kIconSize, kIconSize, GDK_INTERP_BILINEAR);
    gtk_window_set_icon(window, icon);
    // The window keeps its own reference to the icon.
    g_object_unref(icon);
  } else {
    log::warn(kLogTarget, "the window icon {} does not load", kIconAsset);
  }
  g_object_unref(loader);
}

// The page's local storage survives restarts in `storage`, a fixed folder of the application's data.
WebKitWebContext* new_web_context(Session& session, const std::filesystem::path& storage) {
  const std::string data_dir = storage.string();
  const std::string cache_dir = (storage / "cache").string();
  WebKitWebsiteDataManager* data =
      storage.empty() ? webkit_website_data_manager_new_ephemeral()
                      : webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                        "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager.
  g_object_unref(data);
  const std::string scheme(kAppScheme);
  // The session is passed without a destroy notifier and stays owned by the caller; it must
  // outlive the requests made through this context.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_request, &session, nullptr);
  // Secure gives the page a secure context (crypto.subtle); CORS lets it load its module scripts.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

// The native side of the window's settings; the web view's own (zoom) are set where the view is made.
GtkWidget* new_window(const WindowConfig& config) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  const std::string title(config.title);
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  // The other fields stay zero, and the mask in the call below tells GTK to read the minimum size
  // alone.
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, config.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(window, config.closable ? TRUE : FALSE);
  gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
  gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
  gtk_window_set_keep_below(window, config.always_on_bottom ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(window, config.focusable ? TRUE : FALSE);
  gtk_window_set_focus_on_map(window, config.focused ? TRUE : FALSE);
  // These three states are requested only when set, because their calls have no off value as the
  // setters above do.
  if (config.visible_on_all_workspaces) gtk_window_stick(window);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  return widget;
}

}  // namespace

Result<void> run_desktop_window(AppConfig config, const WindowConfig& window_config, const AssetTable& assets,
                                const std::filesystem::path& web_storage) {
  // Unlike gtk_init, this returns FALSE when the display cannot be opened and does not end the
  // process, so the caller gets an error it can show.
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail(
        "the desktop window cannot open the display; set ZANTEL_WEB_BRIDGE to a port and "
        "ZANTEL_WEB_BRIDGE_TOKEN to a token to run the web bridge instead");
  }
  auto main_thread = std::make_shared<GtkMainThread>();
  GtkWidget* window = new_window(window_config);
  set_default_icon(GTK_WINDOW(window), assets);

  // Shared with the app, which runs window operations on it, and with the session, whose destroy
  // handler detaches it.
  auto native_window = std::make_shared<DesktopWindow>(GTK_WINDOW(window), std::string(window_config.label));
  App app(std::move(config), main_thread, native_window);
  // The page is still null here, because the sink needs the view, the view needs the context, and
  // the context needs the session.
  Session session{assets, app.handle(), native_window, nullptr};

  WebKitWebContext* context = new_web_context(session, web_storage);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Connected before the handler is registered, so no message can arrive while nobody listens.
  g_signal_connect(content, "script-message-received::zantel", G_CALLBACK(on_script_message), &session);
  webkit_user_content_manager_register_script_message_handler(content, kMessageChannel);
  // Context and content manager can be set only when the view is constructed. The view starts with
  // a floating reference, which the window takes over when the view is added, so it is not
  // released at the end of this function.
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  session.page = std::make_shared<PageSink>(view, main_thread);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &session);
  // When the configuration allows zooming, the level is left to the user.
  if (!window_config.zoom_hotkeys) {
    g_signal_connect(view, "notify::zoom-level", G_CALLBACK(on_zoom_changed), nullptr);
  }
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), &session);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &session);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  // Events are forwarded from now on, before the page loads and the app starts; the listener holds
  // the sink by shared ownership.
  const ListenerId listener =
      app.handle().listen([page = session.page](std::string_view event, std::string_view payload) {
        page->event(event, payload);
      });
  const std::string start(kAppStartUrl);
  webkit_web_view_load_uri(view, start.c_str());
  if (window_config.visible) gtk_widget_show_all(window);

  Result<void> outcome;
  // On success the window simply stays open. On a failed setup the error is kept in outcome and
  // the window is destroyed, which runs on_destroy and so ends the loop. outcome is captured by
  // reference and must live until the loop has ended.
  app.start([&outcome, window](Result<void> setup) {
    if (setup) return;
    outcome = std::unexpected(setup.error());
    gtk_widget_destroy(window);
  });
  // Blocks until on_destroy calls gtk_main_quit, whether the user closed the window or the setup
  // failed.
  gtk_main();

  // The forwarding of events ends before the main thread they are posted to is stopped.
  app.handle().unlisten(listener);
  main_thread->stop();
  // These are the references from the two creating calls above; the window and its view were
  // already destroyed.
  g_object_unref(content);
  g_object_unref(context);
  return outcome;
}

}  // namespace zantel_lib::platform::shell
