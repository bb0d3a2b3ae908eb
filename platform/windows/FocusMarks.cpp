/*
 * Installs a proxy style that wraps the current application style. Each of its three draw entry
 * points marks the widget's option as focused by keys for the length of that one call. The style
 * then draws the focus frame for every focused control, and the caller's option is restored
 * afterwards.
 */
#include "platform/windows/FocusMarks.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOption>

namespace ui {

namespace {

// Draws as the desktop style does after Tab whenever the control has the focus.
class FocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // All three draw entry points are wrapped, since a focus frame may be drawn as a primitive, a
    // control or a complex control.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        Marked m(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        Marked m(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        Marked m(option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // The widget's own option, of whatever kind, marked as focused by keys while it is drawn.
    class Marked {
    public:
        explicit Marked(const QStyleOption* option)
            : m_option(const_cast<QStyleOption*>(option)),
              m_saved(option ? option->state : QStyle::State()) {
            // Only an option already carrying State_HasFocus gains the keyboard flag, so unfocused
            // controls draw as before.
            if (m_option && (m_option->state & State_HasFocus))
                m_option->state |= State_KeyboardFocusChange;
        }
        // Restores the saved state, so the option the widget passed in is unchanged once drawing
        // returns.
        ~Marked() {
            if (m_option)
                m_option->state = m_saved;
        }
        Marked(const Marked&) = delete;
        Marked& operator=(const Marked&) = delete;

    private:
        QStyleOption* m_option;
        QStyle::State m_saved;
    };
};

}  // namespace

void InstallFocusMarks() {
    // The check keeps a second call from wrapping the proxy again. The new style is built from the
    // current style's name, so the look stays the same, and the application takes ownership of it.
    if (!dynamic_cast<FocusMarkStyle*>(QApplication::style()))
        QApplication::setStyle(new FocusMarkStyle(QApplication::style()->name()));
}

}  // namespace ui
