package ks.motion {
    // The members the generated code sets for the animator of a timeline.
    public namespace motion_internal = "ks.motion.motion_internal";
}
