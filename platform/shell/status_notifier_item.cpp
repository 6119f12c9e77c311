/*
 * Presents a tray icon on D-Bus as a StatusNotifierItem with a dbusmenu menu, on a session-bus
 * connection of its own. That connection is served from a GLib context that a GlibContextPump
 * drives on the owning thread. Connect builds the context, connection, call admission, both
 * exported objects and a name watch on the watcher. The watch appearing leads to Register, whose
 * asynchronous answer lands in Registered. Calls enter through ItemMethod or MenuMethod, pass the
 * admission object, and are answered from properties or by OnItemCall and OnMenuCall; mouse
 * actions and menu clicks become messages posted to the window. Setters change state, drop the
 * cached properties reply and emit the matching signal.
 */
#include "platform/shell/status_notifier_item.h"

#include <string>

#include "platform/base/cstring.h"
#include "platform/base/report.h"
#include "platform/core/window_api.h"
#include "platform/system/module.h"

namespace platform {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// The dbusmenu root; menu entries use their command ids as item ids.
constexpr gint32 kRootId = 0;
// Hosts send a group call for the few entries a user touched; our menu has a handful.
constexpr std::size_t kMaxMenuGroupEntries = 64;

// The item interface must stay first and the menu interface second: Connect and AllItemProperties
// index interfaces[0] and interfaces[1].
constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>
)XML";

// Parsed once; GDBus keeps references to the interface records while objects are exported.
GDBusNodeInfo* Introspection() {
  // Parsed on first call; null when the text does not parse, which Connect reports.
  static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

std::string Utf8(const std::wstring& text) { return ToUtf8(text); }

// A menu text in dbusmenu's form: '&' marks become '_' marks, a literal '_' is doubled.
std::string MenuLabel(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&') {
        out += L'&';
        ++i;
      } else {
        out += L'_';
      }
    } else if (text[i] == L'_') {
      out += L"__";
    } else {
      out += text[i];
    }
  }
  return Utf8(out);
}

GVariant* PixmapArray(const std::vector<IconPixmap>& pixmaps) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& p : pixmaps) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(), p.argb.size(), 1);
    // Each entry is width, height and that size's A, R, G, B bytes.
    g_variant_builder_add(&b, "(ii@ay)", p.width, p.height, bytes);
  }
  return g_variant_builder_end(&b);
}

std::string ProgramId() {
  const std::string path = ToUtf8(std::wstring(GetModuleFilePath().GetString()));
  const size_t slash = path.rfind('/');
  // The executable's file name without its directory, or the whole path when it holds no '/'.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The owning thread is fixed here; FindOwnIcon and NIM_DELETE compare against it.
StatusNotifierItem::StatusNotifierItem(HWND hwnd, UINT id) : hwnd_(hwnd), id_(id), ownerThread_(GetCurrentThreadId()) {}

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Create(HWND hwnd, UINT id) {
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(hwnd, id));
  // A failed Connect destroys the item at once; the destructor checks each member, so a half-built
  // item is taken down too.
  if (!item->Connect()) return nullptr;
  return item;
}

bool StatusNotifierItem::Connect() {
  if (!Introspection()) {
    ReportSystemFailure("The status notifier item's interface description does not parse");
    return false;
  }
  context_ = g_main_context_new();
  // Used for the Register calls and cancelled in the destructor.
  cancellable_ = g_cancellable_new();
  // Everything GDBus calls back for this connection is dispatched in our context, which the
  // thread's message loop drives: no thread of our own, no hand-over of the calls.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    // A connection of its own: the icon's name and objects come and go with it.
    connection_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  if (!connection_) {
    // Popped on the failing path too, or the thread would keep this context as its default.
    g_main_context_pop_thread_default(context_);
    ReportSystemFailure(std::string("The session bus cannot be reached for the tray icon: ") +
                        (error ? error->message : "no address"));
    if (error) g_error_free(error);
    return false;
  }
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  // Before anything is exported, so that no call comes in unchecked.
  admission_ = std::make_shared<GdbusCallAdmission>("the tray icon");
  for (const char* group : {"EventGroup", "AboutToShowGroup", "GetGroupProperties"}) {
    // Each of the three group calls is limited to 64 entries.
    admission_->LimitGroupCall(kMenuInterface, group, kMaxMenuGroupEntries);
  }
  GdbusCallAdmission::Install(admission_, connection_);
  GDBusNodeInfo* info = Introspection();
  // No property getter for the item: GDBus then passes Get and GetAll to ItemMethod, which
  // answers them from the prepared reply.
  static const GDBusInterfaceVTable itemTable = {&ItemMethod, nullptr, nullptr, {}};
  static const GDBusInterfaceVTable menuTable = {&MenuMethod, nullptr, nullptr, {}};
  itemObject_ =
      g_dbus_connection_register_object(connection_, kItemPath, info->interfaces[0], &itemTable, this, nullptr, &error);
  // A failed export is only reported: Connect carries on with the other object and the name watch
  // and still returns true.
  if (itemObject_ == 0) {
    ReportSystemFailure(std::string("The tray icon's object cannot be exported: ") + error->message);
    g_clear_error(&error);
  }
  menuObject_ =
      g_dbus_connection_register_object(connection_, kMenuPath, info->interfaces[1], &menuTable, this, nullptr, &error);
  if (menuObject_ == 0) {
    ReportSystemFailure(std::string("The tray menu's object cannot be exported: ") + error->message);
    g_clear_error(&error);
  }
  // Made while the context is thread-default, so WatcherAppeared and WatcherVanished are
  // dispatched in it; GDBus reports the watcher's current state once, so a watcher already present
  // leads to Register as well.
  watcherWatch_ = g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                 &WatcherAppeared, &WatcherVanished, this, nullptr);
  g_main_context_pop_thread_default(context_);
  // Created last: its first iteration starts serving calls and the name watch.
  pump_ = std::make_unique<GlibContextPump>(context_);
  return true;
}

StatusNotifierItem::~StatusNotifierItem() {
  // Cancelled first, so a RegisterStatusNotifierItem still pending comes back as cancelled and
  // Registered stays silent.
  if (cancellable_) g_cancellable_cancel(cancellable_);
  if (watcherWatch_) g_bus_unwatch_name(watcherWatch_);
  if (connection_) {
    if (itemObject_) g_dbus_connection_unregister_object(connection_, itemObject_);
    if (menuObject_) g_dbus_connection_unregister_object(connection_, menuObject_);
    // Uninstalled before the close, while the connection is still open.
    if (admission_) admission_->Uninstall(connection_);
    // Closing drops our bus name at once, so the watcher forgets the item.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  }
  // Cancelled calls still report back through the context: let them run before it goes.
  if (pump_) pump_->Drain();
  pump_.reset();
  if (connection_) g_object_unref(connection_);
  if (cancellable_) g_object_unref(cancellable_);
  if (context_) {
    // Runs what the close and the releases queued, now outside the pump, before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
  }
  // Freed after the context, once no call can reach the cached reply or the picture.
  ForgetItemProperties();
  if (iconPixmap_) g_variant_unref(iconPixmap_);
}

void StatusNotifierItem::Register() {
  // Pushed so that the reply, through Registered, is dispatched in the item's context.
  g_main_context_push_thread_default(context_);
  const gchar* service = g_dbus_connection_get_unique_name(connection_);
  g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", service), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &Registered,
                         this);
  g_main_context_pop_thread_default(context_);
  // The call's source was added from this thread, so the context is not woken for it; Iterate does
  // that. When Register runs from WatcherAppeared inside a dispatch, Iterate only sets again_ and
  // the running iteration goes round once more.
  pump_->Iterate();
}

void StatusNotifierItem::Registered(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  // Exactly one of reply and error is set.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
    return;
  }
  // A cancelled call belongs to an item being removed; a watcher that refuses or went away
  // again leaves the icon unshown until the next watcher appears.
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    ReportSystemFailure(std::string("The tray icon was not registered: ") + error->message);
  }
  g_error_free(error);
}

void StatusNotifierItem::WatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->Register();
}

void StatusNotifierItem::WatcherVanished(GDBusConnection*, const gchar*, gpointer) {
  // Nothing to undo: the next watcher asks nothing of us, we register with it when it appears.
}

void StatusNotifierItem::Emit(const char* path, const char* interface, const char* signal, GVariant* args) {
  if (!connection_) return;
  // A null destination broadcasts the signal to every listener.
  g_dbus_connection_emit_signal(connection_, nullptr, path, interface, signal, args, nullptr);
}

void StatusNotifierItem::SetTip(const std::wstring& tip) {
  // An unchanged tip emits nothing.
  if (tip == tip_) return;
  tip_ = tip;
  // The next Get or GetAll rebuilds the reply with the new Title and ToolTip.
  ForgetItemProperties();
  Emit(kItemPath, kItemInterface, "NewTitle", nullptr);
  Emit(kItemPath, kItemInterface, "NewToolTip", nullptr);
}

void StatusNotifierItem::SetPixmaps(const std::vector<IconPixmap>& pixmaps) {
  if (iconPixmap_) g_variant_unref(iconPixmap_);
  // Sunk so the item holds its own reference, reused by every IconPixmap answer; unlike SetTip,
  // the signal is sent even for the same picture.
  iconPixmap_ = g_variant_ref_sink(PixmapArray(pixmaps));
  ForgetItemProperties();
  Emit(kItemPath, kItemInterface, "NewIcon", nullptr);
}

void StatusNotifierItem::SetMenu(std::vector<NotifyMenuItem> menu) {
  menu_ = std::move(menu);
  // Every call raises the revision; LayoutUpdated for the root tells hosts to ask GetLayout again.
  ++menuRevision_;
  Emit(kMenuPath, kMenuInterface, "LayoutUpdated", g_variant_new("(ui)", menuRevision_, kRootId));
}

void StatusNotifierItem::PostMouse(UINT down, UINT up) {
  // Without a callback message the mouse actions are dropped; both posts carry the icon id as
  // wParam and the mouse message as lParam.
  if (callbackMessage_ == 0) return;
  PostMessageW(hwnd_, callbackMessage_, id_, down);
  PostMessageW(hwnd_, callbackMessage_, id_, up);
}

GVariant* StatusNotifierItem::ItemProperty(const gchar* name) {
  const std::string n = name;
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(ProgramId().c_str());
  // Title and the ToolTip's title below are both the tip, converted to UTF-8.
  if (n == "Title") return g_variant_new_string(Utf8(tip_).c_str());
  if (n == "Status") return g_variant_new_string("Active");
  if (n == "WindowId") return g_variant_new_int32(0);
  // Without a picture set, an empty pixmap array.
  if (n == "IconPixmap") return iconPixmap_ ? g_variant_ref(iconPixmap_) : PixmapArray({});
  if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") return PixmapArray({});
  if (n == "ToolTip") {
    // ToolTip is (icon name, pixmaps, title, text): only the title is filled.
    return g_variant_new("(s@a(iiay)ss)", "", PixmapArray({}), Utf8(tip_).c_str(), "");
  }
  if (n == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (n == "Menu") return g_variant_new_object_path(kMenuPath);
  // IconThemePath, IconName, OverlayIconName, AttentionIconName, AttentionMovieName: the
  // picture travels as pixels, no themed names.
  return g_variant_new_string("");
}

GVariant* StatusNotifierItem::MenuProperties() {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  // dbusmenu protocol version 3.
  g_variant_builder_add(&b, "{sv}", "Version", g_variant_new_uint32(3));
  g_variant_builder_add(&b, "{sv}", "TextDirection", g_variant_new_string("ltr"));
  g_variant_builder_add(&b, "{sv}", "Status", g_variant_new_string("normal"));
  g_variant_builder_add(&b, "{sv}", "IconThemePath", g_variant_new_strv(nullptr, 0));
  return g_variant_new("(a{sv})", &b);
}

GVariant* StatusNotifierItem::AllItemProperties() {
  // Built on the first Get or GetAll after a change, and cleared again by ForgetItemProperties.
  if (!itemProperties_) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    // The null-terminated property list from the interface description, so GetAll covers every
    // declared property.
    for (GDBusPropertyInfo** p = Introspection()->interfaces[0]->properties; *p; ++p) {
      g_variant_builder_add(&b, "{sv}", (*p)->name, ItemProperty((*p)->name));
    }
    // Sunk so the cache holds its own reference until ForgetItemProperties.
    itemProperties_ = g_variant_ref_sink(g_variant_new("(a{sv})", &b));
  }
  return itemProperties_;
}

void StatusNotifierItem::ForgetItemProperties() {
  if (itemProperties_) g_variant_unref(itemProperties_);
  itemProperties_ = nullptr;
}

GVariant* StatusNotifierItem::MenuItemProperties(gint32 itemId, GVariant* names) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
  auto wanted = [names](const char* key) {
    // An absent or empty name list asks for every property.
    if (!names || g_variant_n_children(names) == 0) return true;
    for (gsize i = 0; i < g_variant_n_children(names); ++i) {
      const gchar* s = nullptr;
      g_variant_get_child(names, i, "&s", &s);
      if (g_strcmp0(s, key) == 0) return true;
    }
    return false;
  };
  if (itemId == kRootId) {
    // The root carries only children-display, which marks it as holding a submenu.
    if (wanted("children-display"))
      g_variant_builder_add(&b, "{sv}", "children-display", g_variant_new_string("submenu"));
  } else {
    // The first entry whose command equals itemId is used; an unknown id gives an empty
    // dictionary.
    for (const NotifyMenuItem& item : menu_) {
      if (static_cast<gint32>(item.command) != itemId) continue;
      if (wanted("label"))
        g_variant_builder_add(&b, "{sv}", "label", g_variant_new_string(MenuLabel(item.text).c_str()));
      if (wanted("enabled")) g_variant_builder_add(&b, "{sv}", "enabled", g_variant_new_boolean(TRUE));
      if (wanted("visible")) g_variant_builder_add(&b, "{sv}", "visible", g_variant_new_boolean(TRUE));
      break;
    }
  }
  return g_variant_builder_end(&b);
}

void StatusNotifierItem::AnswerProperties(GVariant* all, const gchar* method, GVariant* params,
                                          GDBusMethodInvocation* invocation) {
  // GDBus has checked the interface, the property's name and that it may be read (Set never
  // comes: every property is read-only).
  if (g_strcmp0(method, "GetAll") == 0) {
    admission_->Answer(invocation, all);
    return;
  }
  const gchar* name = nullptr;
  // Get's arguments are (interface, property name); the interface is skipped.
  g_variant_get(params, "(&s&s)", nullptr, &name);
  GVariant* properties = g_variant_get_child_value(all, 0);
  // A new reference, or null for a name the prepared reply does not hold.
  GVariant* value = g_variant_lookup_value(properties, name, nullptr);
  g_variant_unref(properties);
  if (!value) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                               "no such property");
    return;
  }
  // The value goes back wrapped as a single variant, (v).
  admission_->Answer(invocation, g_variant_new("(v)", value));
  g_variant_unref(value);
}

void StatusNotifierItem::OnItemCall(const gchar* method, GVariant* params, GDBusMethodInvocation* invocation) {
  const std::string m = method;
  if (m == "Activate") {
    PostMouse(WM_LBUTTONDOWN, WM_LBUTTONUP);
  } else if (m == "ContextMenu") {
    PostMouse(WM_RBUTTONDOWN, WM_RBUTTONUP);
  } else if (m == "SecondaryActivate") {
    PostMouse(WM_MBUTTONDOWN, WM_MBUTTONUP);
  }
  // Scroll has no counterpart on a notification icon.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void StatusNotifierItem::OnMenuCall(const gchar* method, GVariant* params, GDBusMethodInvocation* invocation) {
  const std::string m = method;
  // The root and every menu command count as known.
  auto known = [this](gint32 itemId) {
    if (itemId == kRootId) return true;
    for (const NotifyMenuItem& item : menu_) {
      if (static_cast<gint32>(item.command) == itemId) return true;
    }
    return false;
  };
  auto clicked = [this](gint32 itemId, const gchar* event) {
    // Only "clicked" on an entry posts a command, with the command id in the low word of wParam;
    // other events, and any on the root, are accepted without effect.
    if (itemId != kRootId && g_strcmp0(event, "clicked") == 0)
      PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(itemId, 0), 0);
  };
  if (m == "GetLayout") {
    gint32 parent = 0, depth = 0;
    GVariant* names = nullptr;
    g_variant_get(params, "(ii@as)", &parent, &depth, &names);
    // An unknown parent is refused.
    if (parent != kRootId && !known(parent)) {
      g_variant_unref(names);
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                 "no such menu item");
      return;
    }
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // The menu is flat: entries appear only under the root, and only when depth is not 0; each has
    // an empty child list.
    if (parent == kRootId && depth != 0) {
      for (const NotifyMenuItem& item : menu_) {
        GVariant* child = g_variant_new("(i@a{sv}@av)", static_cast<gint32>(item.command),
                                        MenuItemProperties(static_cast<gint32>(item.command), names),
                                        g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0));
        g_variant_builder_add(&children, "v", child);
      }
    }
    // The requested parent with its own properties and the children built above.
    GVariant* layout = g_variant_new("(i@a{sv}av)", parent, MenuItemProperties(parent, names), &children);
    g_variant_unref(names);
    // The current revision, the same one LayoutUpdated announced.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", menuRevision_, layout));
  } else if (m == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(params, "(@ai@as)", &ids, &names);
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(ia{sv})"));
    for (gsize i = 0; i < g_variant_n_children(ids); ++i) {
      gint32 itemId = 0;
      g_variant_get_child(ids, i, "i", &itemId);
      // Unknown ids are left out of the answer without an error.
      if (known(itemId)) g_variant_builder_add(&b, "(i@a{sv})", itemId, MenuItemProperties(itemId, names));
    }
    g_variant_unref(ids);
    g_variant_unref(names);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &b));
  } else if (m == "GetProperty") {
    gint32 itemId = 0;
    const gchar* name = nullptr;
    g_variant_get(params, "(i&s)", &itemId, &name);
    // All properties of the item are built and the one named is looked up; an unknown item yields
    // an empty dictionary and so InvalidArgs.
    GVariant* props = MenuItemProperties(itemId, nullptr);
    GVariant* value = g_variant_lookup_value(props, name, nullptr);
    // Sinking and releasing frees the floating dictionary; value keeps its own reference.
    g_variant_unref(g_variant_ref_sink(props));
    if (!value) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                 "no such property");
      return;
    }
    // The value is wrapped into a variant, as GetProperty's out argument has type v.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@v)", g_variant_new_variant(value)));
    g_variant_unref(value);
  } else if (m == "Event") {
    gint32 itemId = 0;
    const gchar* event = nullptr;
    // The event's data and timestamp are skipped.
    g_variant_get(params, "(i&svu)", &itemId, &event, nullptr, nullptr);
    if (!known(itemId)) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                                 "no such menu item");
      return;
    }
    clicked(itemId, event);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(params, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 itemId = 0;
    const gchar* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &itemId, &event, nullptr, nullptr)) {
      if (known(itemId)) {
        clicked(itemId, event);
      } else {
        // Unknown ids are listed in idErrors while the known ones are still handled.
        g_variant_builder_add(&errors, "i", itemId);
      }
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
  } else if (m == "AboutToShow") {
    // Always FALSE: the menu needs no update before showing.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (m == "AboutToShowGroup") {
    GVariant* ids = nullptr;
    g_variant_get(params, "(@ai)", &ids);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    for (gsize i = 0; i < g_variant_n_children(ids); ++i) {
      gint32 itemId = 0;
      g_variant_get_child(ids, i, "i", &itemId);
      if (!known(itemId)) g_variant_builder_add(&errors, "i", itemId);
    }
    g_variant_unref(ids);
    // updatesNeeded is always empty; only unknown ids come back, in idErrors.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@aiai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), &errors));
  } else {
    // The error names the method that was asked for.
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

void StatusNotifierItem::ItemMethod(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                    const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                                    gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // The admission object is told of each call before it is answered.
  item->admission_->Serving(invocation);
  if (g_strcmp0(interface, kPropertiesInterface) == 0) {
    // Item properties come from the cached reply, built here on first need.
    item->AnswerProperties(item->AllItemProperties(), method, params, invocation);
  } else {
    item->OnItemCall(method, params, invocation);
  }
}

void StatusNotifierItem::MenuMethod(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                    const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                                    gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->admission_->Serving(invocation);
  if (g_strcmp0(interface, kPropertiesInterface) == 0) {
    // Menu properties are built afresh for each call, sunk for AnswerProperties to read, and
    // released after it.
    GVariant* all = g_variant_ref_sink(MenuProperties());
    item->AnswerProperties(all, method, params, invocation);
    g_variant_unref(all);
  } else {
    item->OnMenuCall(method, params, invocation);
  }
}

}  // namespace platform
