#pragma once
// What assistive technology reads for a menu bar title whose menu has an accessible name: the
// title as a menu item by that name, its menu its one child, opened by its press action. Qt's
// own item reads the title's text, which for a sign ("V") says nothing of what the menu is for.
//
// Threads: GUI thread only, as Qt's accessibility is.

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QString>

class QAction;
class QMenuBar;

namespace kit_internal {

// Gives `title` (a menu bar's action that opens a menu) and its menu `name` for assistive
// technology; the first call installs the factory that makes the interfaces.
void SetMenuTitleAccessibleName(QAction* title, const QString& name);

class MenuTitleAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    MenuTitleAccessible(QMenuBar* bar, QAction* title);

    bool isValid() const override;
    QObject* object() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action_name) override;
    QStringList keyBindingsForAction(const QString& action_name) const override;

  private:
    QPointer<QMenuBar> bar_;
    QPointer<QAction> title_;
};

}  // namespace kit_internal
