// Replaced by the preset store sources.
