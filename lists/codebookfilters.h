// The filter panels keep one check box per codebook entry. When a codebook
// changes (or the database opens), LoadCustomerTypeFilters and
// LoadGoodsTypeStateFilters ask every panel that exists to rebuild its boxes
// from the codebook queries and to resize itself.
#pragma once

#include <functional>

using FilterPanelLoader = std::function<void()>;

// A panel registers its rebuild step when it is created; the id unregisters it.
int RegisterCustomerTypeFilter(FilterPanelLoader loader);
int RegisterGoodsTypeStateFilter(FilterPanelLoader loader);
void UnregisterFilterLoader(int id);

void LoadCustomerTypeFilters();
void LoadGoodsTypeStateFilters();
