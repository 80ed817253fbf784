#pragma once
// The Qt tree view of an outline list. GUI thread only.

#include <QTreeView>
#include <functional>

namespace kit_internal {

class OutlineTreeView : public QTreeView {
  public:
    explicit OutlineTreeView(QWidget* parent);

    // Called for Enter or Return on the current row while it is selected.
    void SetInvokeHandler(std::function<void(const QModelIndex&)> handler) { on_invoke_ = std::move(handler); }
    // Called after each relayout of the rows with how long it took, in milliseconds. The view
    // relayouts on its own timer event after the model changed, apart from the change itself.
    void SetLayoutHandler(std::function<void(double)> handler) { on_layout_ = std::move(handler); }

    void doItemsLayout() override;
    // Marks the rows for a full relayout on the view's next timer event. Done before rows are
    // inserted or removed (which relayout everything anyway), it spares the view a linear
    // search for the parent of each insertion and each newly expanded row.
    void ScheduleLayout() { scheduleDelayedItemsLayout(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void(const QModelIndex&)> on_invoke_;
    std::function<void(double)> on_layout_;
};

}  // namespace kit_internal
