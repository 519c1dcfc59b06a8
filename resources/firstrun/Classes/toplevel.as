// The built-in declarations of ActionScript 2: the global functions,
// properties and constants every script sees. Types are checked against
// these and the intrinsic classes beside this file.
intrinsic var _root:MovieClip;
intrinsic var _global:Object;
intrinsic var _level0:MovieClip;
intrinsic var _parent:MovieClip;
intrinsic var _quality:String;
intrinsic var _focusrect:Boolean;
intrinsic var _soundbuftime:Number;
intrinsic var NaN:Number;
intrinsic var Infinity:Number;
intrinsic function escape(value:String):String;
intrinsic function unescape(value:String):String;
intrinsic function isNaN(value:Number):Boolean;
intrinsic function isFinite(value:Number):Boolean;
intrinsic function parseInt(text:String, radix:Number):Number;
intrinsic function parseFloat(text:String):Number;
intrinsic function setInterval():Number;
intrinsic function clearInterval(id:Number):Void;
intrinsic function setTimeout():Number;
intrinsic function clearTimeout(id:Number):Void;
intrinsic function getTimer():Number;
intrinsic function getVersion():String;
intrinsic function trace(value):Void;
intrinsic function updateAfterEvent():Void;
intrinsic function ASSetPropFlags(o:Object, p, f:Number, a:Number):Void;
intrinsic function ASnative(a:Number, b:Number):Function;
