// Replaced by the binding sources.
