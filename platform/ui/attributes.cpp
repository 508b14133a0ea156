// Control attributes in the run-time's store.
#include <chrono>

#include "platform/ui/runtime_core.h"

using namespace uirt;

namespace {

// Tells which attributes a control kind carries. Both SetCtrlAttribute and GetCtrlAttribute refuse
// the others with kUiBadAttribute.
bool AppliesTo(Attr attribute, ControlKind kind)
{
    switch (attribute) {
    case Attr::visible:
    case Attr::dimmed:
    case Attr::label:
    case Attr::text_color:
    case Attr::text_bg_color: return true;
    case Attr::data_type:
    case Attr::format:
    case Attr::precision:
    case Attr::min_value:
    case Attr::max_value: return kind == ControlKind::numeric;
    case Attr::interval:
    case Attr::enabled: return kind == ControlKind::timer;
    case Attr::on_color:
    case Attr::off_color: return kind == ControlKind::led;
    case Attr::read_only:
        return kind == ControlKind::numeric || kind == ControlKind::string || kind == ControlKind::text_box ||
               kind == ControlKind::table;
    case Attr::max_lines: return kind == ControlKind::text_box;
    }
    // Reached only for an Attr value that none of the cases name.
    return false;
}

// Converts fractional seconds to the steady clock's tick unit, so 0.25 becomes a quarter second in
// that unit.
std::chrono::steady_clock::duration Seconds(double seconds)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The whole change runs under the store mutex. Each refusal returns before MarkDirty, so a refused
// value leaves the control's state unchanged and nothing is marked for redrawing.
int SetCtrlAttribute(int panel, int control, Attr attribute, const UiValue& value)
{
    Store& store = TheStore();
    bool timerChanged = false;
    {
        std::lock_guard lock(store.mutex);
        int error = 0;
        ControlState* state = FindControlState(store, panel, control, &error);
        if (!state)
            return error;
        if (!AppliesTo(attribute, state->desc->kind))
            return kUiBadAttribute;
        // The value is read as a whole number up front for the flag, colour and enumeration
        // attributes. Label, limits and interval read the value in their own form.
        const int number = static_cast<int>(value.asInt());
        switch (attribute) {
        case Attr::visible: state->visible = number != 0; break;
        case Attr::dimmed: state->dimmed = number != 0; break;
        case Attr::label: state->label = value.asText(); break;
        case Attr::text_color: state->textColor = number; break;
        case Attr::text_bg_color: state->bgColor = number; break;
        // Data types are accepted from 0 up to float64.
        case Attr::data_type:
            if (number < 0 || number > static_cast<int>(DataType::float64))
                return kUiBadValue;
            state->style.type = static_cast<DataType>(number);
            // The number format is brought in line with the new type. A floating type keeps
            // scientific and otherwise gets fixed. An integer type that had fixed or scientific
            // gets decimal, so a scientific control switched to an integer type shows decimal.
            if (IsFloating(state->style.type) && state->style.format != NumberFormat::scientific)
                state->style.format = NumberFormat::fixed;
            if (!IsFloating(state->style.type) &&
                (state->style.format == NumberFormat::fixed || state->style.format == NumberFormat::scientific))
                state->style.format = NumberFormat::decimal;
            // The stored value is converted to the new type as well, so the value and the style
            // agree.
            state->value = CoerceToType(state->value, state->style.type);
            break;
        case Attr::format:
            if (number < 0 || number > static_cast<int>(NumberFormat::scientific))
                return kUiBadValue;
            state->style.format = static_cast<NumberFormat>(number);
            break;
        // Precision is limited to 0 through 15 digits.
        case Attr::precision:
            if (number < 0 || number > 15)
                return kUiBadValue;
            state->style.precision = number;
            break;
        case Attr::min_value: state->minimum = value.asDouble(); break;
        case Attr::max_value: state->maximum = value.asDouble(); break;
        // A new interval restarts the tick schedule from now. The first tick then comes one new
        // interval later, not at the old deadline.
        case Attr::interval:
            if (!(value.asDouble() > 0))
                return kUiBadValue;
            state->interval = value.asDouble();
            state->nextTick = std::chrono::steady_clock::now() + Seconds(state->interval);
            timerChanged = true;
            break;
        // The schedule is reset only when a disabled timer is switched on. Enabling a timer that
        // is already enabled keeps its next tick where it was.
        case Attr::enabled:
            if (number != 0 && !state->enabled)
                state->nextTick = std::chrono::steady_clock::now() + Seconds(state->interval);
            state->enabled = number != 0;
            timerChanged = true;
            break;
        case Attr::on_color: state->onColor = number; break;
        case Attr::off_color: state->offColor = number; break;
        case Attr::read_only: state->readOnly = number != 0; break;
        case Attr::max_lines:
            if (number < 1)
                return kUiBadValue;
            state->maxLines = number;
            state->text.append("", number);
            break;
        }
        MarkDirty(store, panel, control);
        // Only changes to interval or enabled wake the backend, while the store lock is still
        // held.
        if (timerChanged && store.backend)
            store.backend->wake();
    }
    return 0;
}

// Mirrors SetCtrlAttribute, with the same lookup and applicability checks. Flags come back as 1 or
// 0, and value must point to a UiValue.
int GetCtrlAttribute(int panel, int control, Attr attribute, UiValue* value)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    int error = 0;
    const ControlState* state = FindControlState(store, panel, control, &error);
    if (!state)
        return error;
    if (!AppliesTo(attribute, state->desc->kind))
        return kUiBadAttribute;
    switch (attribute) {
    case Attr::visible: *value = state->visible ? 1 : 0; break;
    case Attr::dimmed: *value = state->dimmed ? 1 : 0; break;
    case Attr::label: *value = state->label; break;
    case Attr::text_color: *value = state->textColor; break;
    case Attr::text_bg_color: *value = state->bgColor; break;
    case Attr::data_type: *value = static_cast<int>(state->style.type); break;
    case Attr::format: *value = static_cast<int>(state->style.format); break;
    case Attr::precision: *value = state->style.precision; break;
    case Attr::min_value: *value = state->minimum; break;
    case Attr::max_value: *value = state->maximum; break;
    case Attr::interval: *value = state->interval; break;
    case Attr::enabled: *value = state->enabled ? 1 : 0; break;
    case Attr::on_color: *value = state->onColor; break;
    case Attr::off_color: *value = state->offColor; break;
    case Attr::read_only: *value = state->readOnly ? 1 : 0; break;
    case Attr::max_lines: *value = state->maxLines; break;
    }
    return 0;
}
