/*
 * Holds the one shared set of screen factories, created on first use.
 */
#include "Widgets/WidgetScreens.h"

WidgetScreenHooks& WidgetScreenHooks::shared() {
    static WidgetScreenHooks hooks;
    return hooks;
}
