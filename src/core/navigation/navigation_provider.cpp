#include "core/navigation/navigation_provider.h"

void NavigationNotifier::setIndex(int index)
{
    Q_ASSERT(index >= 0 && index < kPageCount);
    if (index == _index)
        return;
    _index = index;
    emit changed();
}

void NavigationNotifier::openProduct(qint64 id)
{
    _productAsked = id;
    setIndex(kStockPage);
    emit productAsked(id);
}

const Provider<NavigationNotifier> navigationProvider{
    "navigationProvider", [](ProviderContainer &) { return std::make_unique<NavigationNotifier>(); }, false};
