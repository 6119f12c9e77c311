// One notification-area icon on the session bus: a StatusNotifierItem with its dbusmenu, on a
// private connection whose callbacks run on the owning thread through a GlibContextPump. The
// item's properties are answered from one prepared reply, made again only after a change; what
// callers may queue on the connection is bounded by a GdbusCallAdmission.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/shell/gdbus_call_admission.h"
#include "platform/shell/glib_context_pump.h"
#include "platform/shell/icon_pixmaps.h"

namespace platform {

struct NotifyMenuItem {
  UINT command;
  std::wstring text;
};

class StatusNotifierItem {
 public:
  // Connects to the session bus, exports the item and its menu and starts watching for a
  // watcher; null (reported on standard error) when the bus cannot be reached.
  static std::unique_ptr<StatusNotifierItem> Create(HWND hwnd, UINT id);
  ~StatusNotifierItem();

  DWORD ownerThread() const { return ownerThread_; }
  void SetCallbackMessage(UINT message) { callbackMessage_ = message; }
  void SetTip(const std::wstring& tip);
  void SetPixmaps(const std::vector<IconPixmap>& pixmaps);
  void SetMenu(std::vector<NotifyMenuItem> menu);

 private:
  StatusNotifierItem(HWND hwnd, UINT id);
  bool Connect();
  void Register();
  void PostMouse(UINT down, UINT up);
  void Emit(const char* path, const char* interface, const char* signal, GVariant* args);
  GVariant* ItemProperty(const gchar* name);
  GVariant* AllItemProperties();
  void ForgetItemProperties();
  GVariant* MenuItemProperties(gint32 itemId, GVariant* names);
  // The menu's properties as GetAll returns them, (a{sv}), floating.
  static GVariant* MenuProperties();
  // Answers Get or GetAll from `all`, the properties as GetAll returns them.
  void AnswerProperties(GVariant* all, const gchar* method, GVariant* params, GDBusMethodInvocation* invocation);
  void OnItemCall(const gchar* method, GVariant* params, GDBusMethodInvocation* invocation);
  void OnMenuCall(const gchar* method, GVariant* params, GDBusMethodInvocation* invocation);

  static void ItemMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         GDBusMethodInvocation*, gpointer);
  static void MenuMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                         GDBusMethodInvocation*, gpointer);
  static void WatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer);
  static void WatcherVanished(GDBusConnection*, const gchar*, gpointer);
  static void Registered(GObject*, GAsyncResult*, gpointer);

  HWND hwnd_;
  UINT id_;
  DWORD ownerThread_;
  UINT callbackMessage_ = 0;
  std::wstring tip_;
  GVariant* iconPixmap_ = nullptr;      // the pictures as sent, a(iiay)
  GVariant* itemProperties_ = nullptr;  // the GetAll answer, (a{sv}); null until asked after a change
  std::vector<NotifyMenuItem> menu_;
  guint32 menuRevision_ = 1;

  GMainContext* context_ = nullptr;
  std::unique_ptr<GlibContextPump> pump_;
  GDBusConnection* connection_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  std::shared_ptr<GdbusCallAdmission> admission_;
  guint itemObject_ = 0;
  guint menuObject_ = 0;
  guint watcherWatch_ = 0;
};

}  // namespace platform
