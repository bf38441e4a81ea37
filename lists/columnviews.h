// The customers, goods and rentals lists apply the column choices of the
// settings dialog (which columns they show, Settings.*Column.View) through the
// step they register here under their name: "Customers", "Goods" or "Rents".
// The goods list registers its language step as well, because its price column
// titles follow the names of the price rates.
#pragma once

#include <QString>
#include <functional>

// Returns an id for UnregisterColumnView (> 0).
int RegisterColumnView(const QString &list, std::function<void()> apply);
int RegisterListLanguageStep(const QString &list, std::function<void()> jazyk);
void UnregisterColumnView(int id);

// Runs the column steps of one list (in the order they registered).
void ApplyColumnView(const QString &list);
// The customers, goods and rentals lists apply their column choices, in that order.
void ZobrazVybraneSloupce();
// Runs the registered language steps of one list.
void RunListLanguageStep(const QString &list);
