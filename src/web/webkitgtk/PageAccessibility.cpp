#include "web/webkitgtk/PageAccessibility.h"

#include <gtk/gtk.h>
#include <gtk/gtk-a11y.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <vector>

namespace {
// GTK's own answers for its root, which the listed plugs follow.
gint (*gtkChildCount)(AtkObject *) = nullptr;
AtkObject *(*gtkRefChild)(AtkObject *, gint) = nullptr;

// The plugs listed, in the order they were shown; one root per process, so one list.
std::vector<GtkWidget *> &listed()
{
    static std::vector<GtkWidget *> plugs;
    return plugs;
}

gint childCount(AtkObject *root)
{
    return gtkChildCount(root) + gint(listed().size());
}

AtkObject *refChild(AtkObject *root, gint index)
{
    const gint own = gtkChildCount(root);
    if (index < own)
        return index < 0 ? nullptr : gtkRefChild(root, index);
    const auto k = std::size_t(index - own);
    return k < listed().size() ? ATK_OBJECT(g_object_ref(gtk_widget_get_accessible(listed()[k]))) : nullptr;
}

// GTK's root, whose class from now on counts the listed plugs after GTK's own windows; null if
// the root is not GTK's, since only GTK's class may be changed so.
AtkObject *root()
{
    static AtkObject *made = [] () -> AtkObject * {
        AtkObject *root = atk_get_root();
        if (!GTK_IS_TOPLEVEL_ACCESSIBLE(root))
            return nullptr;
        AtkObjectClass *klass = ATK_OBJECT_GET_CLASS(root);
        gtkChildCount = klass->get_n_children;
        gtkRefChild = klass->ref_child;
        klass->get_n_children = childCount;
        klass->ref_child = refChild;
        return root;
    }();
    return made;
}

void addPlug(GtkWidget *plug)
{
    AtkObject *top = root();
    if (!top || std::find(listed().begin(), listed().end(), plug) != listed().end())
        return;
    listed().push_back(plug);
    AtkObject *accessible = gtk_widget_get_accessible(plug);
    atk_object_set_parent(accessible, top);
    // Screen readers keep the tree they have read; this tells them it grew.
    g_signal_emit_by_name(top, "children-changed::add", childCount(top) - 1, accessible, nullptr);
}

void removePlug(GtkWidget *plug)
{
    AtkObject *top = root();
    const auto at = std::find(listed().begin(), listed().end(), plug);
    if (!top || at == listed().end())
        return;
    const gint index = gtkChildCount(top) + gint(at - listed().begin());
    listed().erase(at);
    AtkObject *accessible = gtk_widget_get_accessible(plug);
    g_signal_emit_by_name(top, "children-changed::remove", index, accessible, nullptr);
    atk_object_set_parent(accessible, nullptr);
}

void nameAfterPage(WebKitWebView *view, GParamSpec *, gpointer plug)
{
    const char *title = webkit_web_view_get_title(view);
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(plug)), title ? title : "");
}
} // namespace

void pageaccessibility::listAsWindow(GtkWidget *plug, WebKitWebView *view)
{
    g_signal_connect(plug, "show", G_CALLBACK(addPlug), nullptr);
    g_signal_connect(plug, "hide", G_CALLBACK(removePlug), nullptr);
    g_signal_connect(plug, "destroy", G_CALLBACK(removePlug), nullptr);
    // Disconnected when the plug goes, which may be before the view.
    g_signal_connect_object(view, "notify::title", G_CALLBACK(nameAfterPage), plug, GConnectFlags(0));
    nameAfterPage(view, nullptr, plug);
    if (gtk_widget_get_visible(plug))
        addPlug(plug);
}
