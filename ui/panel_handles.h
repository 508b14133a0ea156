#pragma once
// Handles of the program's panels, shared by the user-interface thread and
// the receive thread, each behind its own lock. Every NAME below has
//     void SetNAME(int handle);   // stores under the handle's lock
//     int GetNAME();              // returns a copy taken under the lock
// for instance SetcanPanel, Get_sys_setupPanel.
#define DEDID_PANEL_HANDLES(X)                                     \
    X(canPanel)        /* main panel */                            \
    X(sys_infoPanel)   /* system-information panel */              \
    X(_sys_setupPanel) /* setup panel */                           \
    X(mainParamPanel)  /* tab pages of the main panel, in order */ \
    X(TerminalPanel)                                               \
    X(ParamListPanel)                                              \
    X(msgPanel)                                                    \
    X(FlashPanel)                                                  \
    X(debugPanel)

#define DEDID_DECLARE_PANEL_ACCESSORS(name) \
    void Set##name(int handle);             \
    int Get##name();
DEDID_PANEL_HANDLES(DEDID_DECLARE_PANEL_ACCESSORS)
#undef DEDID_DECLARE_PANEL_ACCESSORS

// Every handle back to 0 (no panel), at program start and end.
void ResetPanelHandles();
