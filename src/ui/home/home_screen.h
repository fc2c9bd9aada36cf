#pragma once

#include <QWidget>

#include <vector>

class ProviderContainer;
class QAbstractButton;
class QStackedWidget;

// The one top-level screen: the navigation rail and the six pages, all kept alive.
class HomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreen)

public:
    static constexpr int kRailWidth = 100;

    explicit HomeScreen(ProviderContainer &container, QWidget *parent = nullptr);

    QWidget *page(int index) const;
    QWidget *currentPage() const;
    QAbstractButton *destination(int index) const { return _destinations[size_t(index)]; }

private:
    void render();

    ProviderContainer &_container;
    QStackedWidget *_pages;
    std::vector<QAbstractButton *> _destinations;
};
