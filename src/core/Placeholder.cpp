// Removed once the core framework lands.
