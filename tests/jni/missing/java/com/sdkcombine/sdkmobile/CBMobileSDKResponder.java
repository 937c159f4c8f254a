package com.sdkcombine.sdkmobile;

/** A carrier SDK responder without any of its methods. */
public class CBMobileSDKResponder {}
