/*
 * Keeps one lock-guarded integer per panel named in DEDID_PANEL_HANDLES and generates a Set and a
 * Get function for each from that same list. Adding a name to the list therefore adds its storage,
 * its accessors and its reset together. ResetPanelHandles stores 0 in every handle.
 */
#include "ui/panel_handles.h"

#include "platform/thread_safe_var.h"

namespace {

struct PanelHandles {
#define DEDID_PANEL_MEMBER(name) ThreadSafeVar<int> name;
    DEDID_PANEL_HANDLES(DEDID_PANEL_MEMBER)
#undef DEDID_PANEL_MEMBER
};

PanelHandles handles;

}  // namespace

#define DEDID_DEFINE_PANEL_ACCESSORS(name) \
    void Set##name(int handle)             \
    {                                      \
        handles.name.Set(handle);          \
    }                                      \
    int Get##name()                        \
    {                                      \
        return handles.name.Get();         \
    }
DEDID_PANEL_HANDLES(DEDID_DEFINE_PANEL_ACCESSORS)
#undef DEDID_DEFINE_PANEL_ACCESSORS

void ResetPanelHandles()
{
#define DEDID_RESET_PANEL(name) handles.name.Set(0);
    DEDID_PANEL_HANDLES(DEDID_RESET_PANEL)
#undef DEDID_RESET_PANEL
}
