// Replaced by the runner sources.
